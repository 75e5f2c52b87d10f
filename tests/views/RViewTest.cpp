/*
 * Drives RView through its public methods and fields and checks the windows, variables, filter and
 * file data it manages. Small helpers put a map window and data windows into a view, clear their
 * pending steps and fake a finished drawing; a test then makes a call and reads the result off
 * pending steps, kept pieces, window order or undo memos. Window ids run through the whole suite:
 * -1 is the canvas, 0 the map, and data windows count from 1 by list position, so an id changes
 * when windows are moved or deleted. The application status is shared by the whole process, so
 * tests that set it put the former value back at the end.
 */
#include "views/RView.h"

#include "ScriptedWindow.h"
#include "collops/FilterTestCollection.h"
#include "collops/RStation.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStationFilter.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"
#include "dialogs/views/DlgMapProperties.h"
#include "dialogs/views/DlgWinProperties.h"
#include "gobjects/RAnnotation.h"
#include "util/AppStatus.h"
#include "util/RConfig.h"
#include "util/System.h"

#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using Scope = RDataWindow::WindowScope;
using Action = RDataWindow::WindowAction;

// Stands for an axis without a variable. Passed to dwRequest it sets no condition on the variable,
// so the request reaches each window of the scope.
const RVarIdentifier missingVar(QEL::missINT32, RVarIdentifier::DataVar);

// Counts the re-announcements of the current station.
class CountingWindow : public ScriptedWindow
{
public:
    void reloadCurrent() override { ++reloads; }
    int reloads = 0;
};

// Gives the view a map window that lists the given stations as valid; an empty list makes a map
// with none. The map's parent is the canvas, fetched by id -1. The window belongs to the view
// afterwards, so callers must not delete it.
RMapWindow* addMapWindow(RView& view, const QVector<int>& validIds)
{
    auto* map = new RMapWindow(view.window(-1, false));
    for (int id : validIds)
        map->validStations.append(id);
    view.setMapWin(map);
    return map;
}

// Appends a data window with the given axis variables. Id 0 is never a data window, so setDataWin
// appends instead of replacing.
RDataWindow* addDataWindow(RView& view, Scope scope, RVarIdentifier x, RVarIdentifier y, RVarIdentifier z)
{
    auto* w = new RDataWindow(&view, view.collection, scope);
    w->xVar = x;
    w->yVar = y;
    w->zVar = z;
    // Clears the pending steps, so that a later "1" can only come from the call under test.
    w->setDone(RDataWindow::EndOfSteps);
    view.setDataWin(w, 0);
    return w;
}

// Writes the pending steps as text, first step leftmost. A request for a step also marks the steps
// after it: Statistics gives "01111", GridSetup "00111" and EndOfSteps "00001".
QString pending(const RDataWindow* w)
{
    QString bits;
    for (int i = 0; i < w->pendingSteps.size(); ++i)
        bits += w->pendingSteps.testBit(i) ? '1' : '0';
    return bits;
}

// Kept pieces, a painted flag and the drawn flag, as after a capture on screen.
void markCaptured(RDataWindow* w)
{
    w->pieces.append(RPixmap());
    w->painted = true;
    w->drawn = true;
}

// Demands that all three traces of a drawing are gone. A window that lost only some of them counts
// as not erased, so a partial erase fails the checks that expect a full one.
bool isErased(const RDataWindow* w)
{
    return w->pieces.isEmpty() && !w->painted && !w->drawn;
}

} // namespace

// Looks windows up by id and ids up by window. Neither direction needs a main window or a
// collection, hence the two null arguments.
TEST(RView, WindowRegistryByIdAndBack)
{
    RView view(nullptr, nullptr);
    RWindow* canvas = view.window(-1, true);
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->drawn);
    // A missing map is reported as null even in the lenient form, unlike an id outside the range,
    // which falls back to the canvas below.
    EXPECT_EQ(view.window(0, false), nullptr);

    RMapWindow* map = addMapWindow(view, {});
    RDataWindow* w1 = addDataWindow(view, RDataWindow::STATION, missingVar, missingVar, missingVar);
    RDataWindow* w2 = addDataWindow(view, RDataWindow::SCATTER, missingVar, missingVar, missingVar);
    // Never handed to the view, so the view has no id for it.
    RWindow foreign(nullptr, 0, 0);

    // With two data windows, 3 is the first id past the end and -2 the first below the canvas. The
    // strict form answers null for both, the lenient form the canvas.
    struct
    {
        int id;
        bool strict;
        RWindow* window;
    } byId[] = {
        {-1, false, canvas}, {0, true, map}, {1, true, w1},     {2, true, w2},
        {3, false, canvas},  {3, true, nullptr}, {-2, false, canvas}, {-2, true, nullptr},
    };
    for (const auto& c : byId)
        EXPECT_EQ(view.window(c.id, c.strict), c.window) << c.id << " strict " << c.strict;

    // An unknown or null window gives missINT32 and not -1, since -1 already means the canvas.
    struct
    {
        const RWindow* window;
        int id;
    } ids[] = {{canvas, -1}, {map, 0}, {w1, 1}, {w2, 2}, {&foreign, QEL::missINT32}, {nullptr, QEL::missINT32}};
    for (const auto& c : ids)
        EXPECT_EQ(view.windowID(c.window), c.id) << c.id;
}

// An id in use replaces that window and keeps its place; any other id appends. The result is the
// id the window ends up with, which can differ from the one asked for.
TEST(RView, SetDataWinReplacesInPlaceOrAppends)
{
    RView view(nullptr, nullptr);
    RDataWindow* first = addDataWindow(view, RDataWindow::STATION, missingVar, missingVar, missingVar);
    addDataWindow(view, RDataWindow::STATION, missingVar, missingVar, missingVar);
    auto* replacement = new RDataWindow(&view, nullptr, RDataWindow::SECTION);
    // QPointer turns null when its object is destroyed, which proves that the view deleted the
    // replaced window and did not merely drop it from the list.
    QPointer<RDataWindow> old(first);
    EXPECT_EQ(view.setDataWin(replacement, 1), 1);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(view.window(1, true), replacement);
    // Id 7 does not exist in a list of two, so the window is appended and 3 comes back.
    EXPECT_EQ(view.setDataWin(new RDataWindow(&view, nullptr, RDataWindow::SURFACE), 7), 3);
    EXPECT_EQ(view.dataWins.size(), 3);
}

// Sends requests by scope and variable and checks which windows take them up, and from which step
// on.
TEST(RView, RequestsReachTheWindowsOfAScopeShowingAVariable)
{
    RView view(nullptr, nullptr);
    const RVarIdentifier temp(3, RVarIdentifier::DataVar);
    // Same id as temp but another type. The surface window shows only this one, so it reveals a
    // match made on the id alone.
    const RVarIdentifier tempIso(3, RVarIdentifier::IsoVar);
    RDataWindow* station = addDataWindow(view, RDataWindow::STATION, temp, missingVar, missingVar);
    RDataWindow* scatter1 = addDataWindow(view, RDataWindow::SCATTER, missingVar, missingVar, temp);
    RDataWindow* scatter2 = addDataWindow(view, RDataWindow::SCATTER, missingVar, missingVar, missingVar);
    RDataWindow* surface = addDataWindow(view, RDataWindow::SURFACE, tempIso, missingVar, missingVar);
    const QList<RDataWindow*> all {station, scatter1, scatter2, surface};

    // AnyScope counts the whole list, 1 + 2 + 1 = 4; a scope without windows counts 0.
    struct
    {
        Scope scope;
        int count;
    } counts[] = {{RDataWindow::STATION, 1}, {RDataWindow::SCATTER, 2}, {RDataWindow::SECTION, 0},
                  {RDataWindow::SURFACE, 1}, {RDataWindow::AnyScope, 4}};
    for (const auto& c : counts)
        EXPECT_EQ(view.dataWinCount(c.scope), c.count) << c.scope;

    // A window must meet both conditions, scope and variable. The second request asks for temp in
    // any scope: station shows it on x and scatter1 on z, so both get "11111", while scatter2 has
    // no variable and surface only the iso variable of the same id. The last request names a scope
    // without windows and changes nothing.
    struct
    {
        Action action;
        Scope scope;
        RVarIdentifier var;
        QStringList steps; // of station, scatter1, scatter2, surface
    } requests[] = {
        {RDataWindow::GridSetup, RDataWindow::SCATTER, missingVar, {"00000", "00111", "00111", "00000"}},
        {RDataWindow::LoadData, RDataWindow::AnyScope, temp, {"11111", "11111", "00000", "00000"}},
        {RDataWindow::Statistics, RDataWindow::AnyScope, tempIso, {"00000", "00000", "00000", "01111"}},
        {RDataWindow::EndOfSteps, RDataWindow::AnyScope, missingVar, {"00001", "00001", "00001", "00001"}},
        {RDataWindow::LoadData, RDataWindow::SECTION, missingVar, {"00000", "00000", "00000", "00000"}},
    };
    for (const auto& r : requests) {
        // Resets each window before each request. Otherwise steps left pending by the previous row
        // would add to the result, and windows already erased would hide a missing erase.
        for (RDataWindow* w : all) {
            w->setDone(RDataWindow::EndOfSteps);
            markCaptured(w);
        }
        view.dwRequest(r.action, r.scope, r.var);
        for (int i = 0; i < all.size(); ++i) {
            EXPECT_EQ(pending(all[i]), r.steps[i]) << "request " << r.action << " scope " << r.scope << " window " << i;
            // A request erases the window, except one of the last step alone.
            const bool requested = r.steps[i] != "00000";
            EXPECT_EQ(isErased(all[i]), requested && r.action != RDataWindow::EndOfSteps) << i;
        }
    }
}

// Separates two operations: invalidating the ranges of a variable, which also erases the windows
// showing it, and plain erasing by scope.
TEST(RView, EraseAndRangeInvalidationTouchOnlyTheWindowsConcerned)
{
    RView view(nullptr, nullptr);
    const RVarIdentifier depth(0, RVarIdentifier::DataVar);
    // Shows the variable on two axes at once, which tells a count of axes from a count of windows.
    RDataWindow* both = addDataWindow(view, RDataWindow::STATION, depth, depth, missingVar);
    RDataWindow* zOnly = addDataWindow(view, RDataWindow::SECTION, missingVar, missingVar, depth);
    RDataWindow* other = addDataWindow(view, RDataWindow::SECTION, RVarIdentifier(1, 1), missingVar, missingVar);
    for (RDataWindow* w : {both, zOnly, other})
        markCaptured(w);

    // User ranges are set on each window first, so that a range falling back to automatic can be
    // told from one that was automatic all along.
    for (RDataWindow* w : {both, zOnly, other}) {
        w->setUserDomain(0, 10, 0, 20);
        w->colorScale.setZRange(1, 2);
    }
    // Counts axes, not windows: x and y of the first window plus z of the second make 3.
    EXPECT_EQ(view.dwInvalidateRanges(depth), 3);
    // An invalidated range is automatic again: -1e10 .. 1e10.
    auto automatic = [](RDataWindow* w, RProjector::AxisID axis) {
        double x0, x1, y0, y1;
        w->userDomain(x0, x1, y0, y1);
        // The lower bound is enough to tell the two states apart: the user ranges start at 0 on x
        // and y and at 1 on z, and an automatic one starts at missDOUBLE.
        const double lo = axis == RProjector::X ? x0 : axis == RProjector::Y ? y0 : w->colorScale.zMin;
        return lo == QEL::missDOUBLE;
    };
    // The z range of this window survives because its z axis shows no variable, although the other
    // two axes of the same window are reset.
    EXPECT_TRUE(automatic(both, RProjector::X) && automatic(both, RProjector::Y) && !automatic(both, RProjector::Z));
    EXPECT_TRUE(!automatic(zOnly, RProjector::X) && automatic(zOnly, RProjector::Z));
    EXPECT_FALSE(automatic(other, RProjector::X) || automatic(other, RProjector::Z));
    EXPECT_TRUE(isErased(both));
    EXPECT_TRUE(isErased(zOnly));
    EXPECT_FALSE(isErased(other));
    // A variable that no window shows resets nothing and gives 0.
    EXPECT_EQ(view.dwInvalidateRanges(RVarIdentifier(5, 1)), 0);

    // The invalidation above erased this window, so it is marked again; only then can the erase of
    // another scope be seen to leave it alone.
    markCaptured(both);
    view.dwErase(RDataWindow::SECTION);
    EXPECT_FALSE(isErased(both));
    EXPECT_TRUE(isErased(other));
    view.dwErase(RDataWindow::AnyScope);
    EXPECT_TRUE(isErased(both));
    // Erasing requests nothing.
    EXPECT_EQ(pending(both), "00000");
}

// Recording an undo step also marks the view as modified. In layout mode the step is refused, and
// neither the memo list nor the flag changes.
TEST(RView, UndoStepsAreRecordedOutsideLayoutMode)
{
    RView view(nullptr, nullptr);
    AppStatus& status = *AppStatus::instance();
    // The returned status is kept and set again below, because later tests share the same
    // AppStatus instance.
    const AppStatus::ID before = status.setAppStatus(AppStatus::Ready);
    EXPECT_TRUE(view.addUndoStep("Edit Map Properties"));
    EXPECT_TRUE(view.modified);
    // Cleared by hand, so that the refused step can be seen not to set it again.
    view.modified = false;
    status = AppStatus::LayoutMode;
    EXPECT_FALSE(view.addUndoStep("Change Window Layout"));
    EXPECT_FALSE(view.modified);
    status = before;
    EXPECT_EQ(view.undoMemos(), QStringList {"Edit Map Properties"});
}

// The three flags act separately: changed records an undo step, reload makes the section windows
// start over from loading data, and redraw makes the map select its stations again. Whatever the
// flags, the current station is announced again and the canvas painted.
TEST(RView, FinishSectionActionRequestsAsAsked)
{
    CountingWindow main;
    RView view(&main, nullptr);
    QList<RView*> painted;
    // Collects the view from each finished paint, so the list also shows how many paints there
    // were.
    QObject::connect(&view, &RView::paintToCanvasFinished, [&painted](RView* v) { painted.append(v); });
    RMapWindow* map = addMapWindow(view, {});
    RDataWindow* section = addDataWindow(view, RDataWindow::SECTION, missingVar, missingVar, missingVar);
    RDataWindow* scatter = addDataWindow(view, RDataWindow::SCATTER, missingVar, missingVar, missingVar);
    const AppStatus::ID before = AppStatus::instance()->setAppStatus(AppStatus::Ready);

    // One view serves all rows, so memos is a running total: the second row adds "Manage Section",
    // and the third, with changed false, leaves it at 1.
    struct
    {
        bool changed, reload, redraw;
        const char* sectionSteps;
        bool mapStep0;
        int memos;
    } cases[] = {
        {false, false, false, "00000", false, 0},
        {true, true, false, "11111", false, 1},
        {false, false, true, "00000", true, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Takes back the steps the previous row left pending; the second row leaves "11111" on the
        // section window, which the third expects to be "00000".
        section->setDone(RDataWindow::EndOfSteps);
        map->setDone(RMapWindow::SelectStations);
        view.finishSectionAction(c.changed, c.reload, c.redraw);
        ++n;
        EXPECT_EQ(pending(section), c.sectionSteps) << n;
        // A scatter window is no section window and must stay untouched in each row.
        EXPECT_EQ(pending(scatter), "00000") << n;
        EXPECT_EQ(map->isToDo(RMapWindow::SelectStations), c.mapStep0) << n;
        EXPECT_EQ(view.undoMemos().size(), c.memos) << n;
        // Each call announces the station exactly once, so the total equals the number of rows
        // done.
        EXPECT_EQ(main.reloads, n);
        EXPECT_EQ(view.lastPaintRequest, qMakePair(-1, true));
    }
    AppStatus::instance()->setAppStatus(before);
    EXPECT_EQ(view.undoMemos(), QStringList {"Manage Section"});
    EXPECT_EQ(painted, QList<RView*>({&view, &view, &view}));
}

// Walks currentChanged through valid, out of range and dropped stations. The current station is an
// index into the collection, whereas currentValID is its position among the map's valid stations.
TEST(RView, CurrentStationStaysAmongTheValidStations)
{
    filtertest::Collection data({{"C1", "1", "B", 10, "", 0}, {"C1", "2", "B", 10, "", 0},
                                 {"C1", "3", "B", 10, "", 0}});
    // Gives station 2 the sample indices 0 to 19, so 19 is the last accepted one and 1000 lies far
    // beyond. The other two stations have a single sample.
    data.storage->stored[2].sampleCount = 20;
    RView view(nullptr, &data.collection);
    RMapWindow* map = addMapWindow(view, {0, 2});

    view.currentChanged(2, 5, false);
    EXPECT_EQ(view.currentStation, 2);
    EXPECT_EQ(view.currentSample, 5);
    // The valid list is {0, 2}, so station 2 sits at position 1.
    EXPECT_EQ(view.currentValID(), 1);
    // The collection follows along and has the same station loaded.
    EXPECT_EQ(data.collection.station()->stationID(), 2);

    // A sample beyond the station keeps the current one; a negative one too.
    view.currentChanged(-1, 1000, false);
    EXPECT_EQ(view.currentSample, 5);
    view.currentChanged(2, 19, false);
    EXPECT_EQ(view.currentSample, 19);
    view.currentChanged(2, -1, false);
    EXPECT_EQ(view.currentSample, 19);

    // Another station of one sample: the current sample limited to it.
    view.currentChanged(0, -1, false);
    EXPECT_EQ(view.currentStation, 0);
    // The sample was 19 before, but station 0 has only index 0.
    EXPECT_EQ(view.currentSample, 0);

    // The filter dropped the current station.
    map->validStations.clear();
    map->validStations.append(2);
    view.currentChanged(-1, -1, false);
    EXPECT_EQ(view.currentStation, -1);
    EXPECT_EQ(view.currentSample, -1);
    EXPECT_EQ(view.currentValID(), -1);
}

// The label alignment of the current station depends on where the click fell relative to it.
TEST(RView, CurrentAlignFollowsTheClickAroundTheStation)
{
    filtertest::Collection data({{"C1", "1", "B", 10, "", 0}});
    RView view(nullptr, &data.collection);
    RMapWindow* map = addMapWindow(view, {0});
    // Places the station at 100, 100, away from the clicked point 50, 50 on both axes, so the
    // click has a clear direction.
    map->validStations.px[0] = 100;
    map->validStations.py[0] = 100;
    EXPECT_EQ(view.currentAlign.alignment(), RTextAlign::LeftTop);
    view.setCurrentAlign(QPoint(50, 50));
    // No station current: nothing changes.
    EXPECT_EQ(view.currentAlign.alignment(), RTextAlign::LeftTop);
    view.currentChanged(0, -1, false);
    view.setCurrentAlign(QPoint(50, 50));
    // The expected value comes from the map's own lookup. The following comparison with the
    // starting value is needed as well, since otherwise a call that changed nothing could still
    // pass.
    EXPECT_EQ(view.currentAlign.alignment(),
              map->validStations.textAlignFromStatID(0, QPoint(50, 50)));
    EXPECT_NE(view.currentAlign.alignment(), RTextAlign::LeftTop);
}

// Replaces text functions such as =user() by their values. Here the clock is the real one, so the
// dates are checked by pattern and not by a fixed text.
TEST(RView, EvaluateStringReplacesEveryTextFunction)
{
    filtertest::Collection data({{"C1", "1", "B", 10, "", 0}, {"C1", "2", "B", 10, "", 0}});
    RView view(nullptr, &data.collection);
    // Written with backslashes on purpose: the expanded path must come out with forward slashes.
    view.filePath = "C:\\views\\Sections.Temp.xview";
    // One valid station out of two in the collection makes the two count functions differ: "n: 2,
    // v: 1".
    addMapWindow(view, {1});
    const QString collectionPath = data.collection.filePath();
    const QString user = userName() + '@' + hostName();

    // Names are matched without regard to case. An unknown name such as =dat() stays as typed,
    // whereas a known one without a value, such as =section(), is replaced by nothing.
    struct
    {
        QString text;
        QString expanded;
    } cases[] = {
        {"no functions here", "no functions here"},
        {"=dat() stays", "=dat() stays"},
        {"=cfg_file()", "C:/views/Sections.Temp.xview"},
        {"=Collection() / =COLLECTIONNAME()", collectionPath + " / " + data.collection.name()},
        {"n: =collectionStationCount(), v: =validStationCount()", "n: 2, v: 1"},
        {"[=sec_file()][=section()]", "[][]"},
        {"by =user()", "by " + user},
        {"=", "="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(view.evaluateString(c.text), c.expanded) << c.text.toStdString();

    // The day is read before and after the expansion, because midnight may pass in between; either
    // day is then accepted.
    const QDate before = QDate::currentDate();
    const QString created = view.evaluateString("Created =date(), again =DATE()");
    const QDate after = QDate::currentDate();
    const QRegularExpression twice("^Created (\\d{4}-\\d\\d-\\d\\d), again (\\d{4}-\\d\\d-\\d\\d)$");
    const auto m = twice.match(created);
    ASSERT_TRUE(m.hasMatch()) << created.toStdString();
    // Both functions of one text must give the same day.
    EXPECT_EQ(m.captured(1), m.captured(2));
    EXPECT_TRUE(m.captured(1) == before.toString(Qt::ISODate) || m.captured(1) == after.toString(Qt::ISODate));
    const QString stamp = view.evaluateString("=date()T=time()");
    EXPECT_TRUE(QDateTime::fromString(stamp, Qt::ISODate).isValid()) << stamp.toStdString();
    // Ten characters of date, the T and eight of time make 19; the length rules out fractions of a
    // second or a time zone.
    EXPECT_EQ(stamp.size(), 19);

    // A value holding a function name is inserted as it is.
    view.filePath = "/x/=cfg_file()";
    // The path contains the very function that produced it. Scanning inserted text again would
    // find it anew each time and never finish.
    EXPECT_EQ(view.evaluateString("=cfg_file()"), "/x/=cfg_file()");
}

// While a view lives, the collection uses the view's set of derived variables; destroying the view
// puts the former set back.
TEST(RView, LendsItsDerivedVariablesAndGivesThemBack)
{
    filtertest::Collection data;
    RDrvdVarSet* before = data.collection.derivedVarSet();
    {
        // The inner block ends the view's life before the last check. The collection is declared
        // outside because the view's destructor still works on it.
        RView view(nullptr, &data.collection);
        EXPECT_EQ(data.collection.derivedVarSet(), view.drvdVarSet);
        EXPECT_NE(view.drvdVarSet, nullptr);
    }
    EXPECT_EQ(data.collection.derivedVarSet(), before);
}

namespace {

// A data window at a bounding box; overlays have window type 1.
RDataWindow* addGeometryWindow(RView& view, double xOffset, bool overlay, int tag)
{
    // The tag travels with the window as its x variable id. The window id cannot serve, since it
    // is only the current position in the list.
    RDataWindow* w = addDataWindow(view, RDataWindow::STATION, RVarIdentifier(tag, RVarIdentifier::DataVar),
                                   missingVar, missingVar);
    // Length, width position and height are the same for all windows but for the x offset, so that
    // one number decides whether two windows share a place.
    w->setGeometryBB(10, xOffset, 8, 2);
    w->windowType = overlay ? RDataWindow::OverlayWindow : RDataWindow::OrdinaryWindow;
    return w;
}

// The windows' tags (their x variable ids) in list order.
QList<int> order(const RView& view)
{
    QList<int> tags;
    for (const RDataWindow* w : view.dataWins)
        tags << w->xVar.id;
    return tags;
}

} // namespace

// Moves a window together with its overlay through the list, whose end is the front and whose
// beginning is the back. An overlay finds its window by geometry: 22.005 is close enough to 22,
// while the others lie 11 apart.
TEST(RView, OverlayGroupsMoveAsOneBlock)
{
    // Windows 1 to 5; window 5 is the overlay of window 3.
    const double offsets[] = {0, 11, 22, 33, 22.005};
    // Traced from 1, 2, 3, 4, 5 with the group {3, 5}: 274 takes it to the back and 273 to the
    // front. 271 goes one step forward, past window 4, giving 1, 2, 4, 3, 5; 272 goes one step
    // back, past window 2, giving 1, 3, 5, 2, 4. The overlay starts at the end of the list and
    // lands right after its window. Command 270 moves nothing and returns false.
    struct
    {
        int command;
        QList<int> order;
        bool moved;
    } cases[] = {{274, {3, 5, 1, 2, 4}, true},
                 {273, {1, 2, 4, 3, 5}, true},
                 // One step: past the neighbouring window, the overlay coming along.
                 {271, {1, 2, 4, 3, 5}, true},
                 {272, {1, 3, 5, 2, 4}, true},
                 {270, {1, 2, 3, 4, 5}, false}};
    for (const auto& c : cases) {
        // A new view for each command, since a move changes the order the next row starts from.
        RView view(nullptr, nullptr);
        for (int i = 0; i < 5; ++i)
            addGeometryWindow(view, offsets[i], i == 4, i + 1);
        // Asking for the window or for its overlay gives the same group.
        EXPECT_EQ(view.dataWinIdList(3), QList<int>({3, 5}));
        EXPECT_EQ(view.dataWinIdList(5), QList<int>({3, 5}));
        EXPECT_EQ(view.changeWindowOrder(3, c.command), c.moved) << c.command;
        EXPECT_EQ(order(view), c.order) << c.command;
    }

    // A step passes a whole group: window 2 of 1, 2, 3 with 3 the overlay of 1 goes behind both.
    {
        // The third offset differs from the first by 0.02 and still counts as the same place.
        const double grouped[] = {5, 16, 5.02};
        RView view(nullptr, nullptr);
        for (int i = 0; i < 3; ++i)
            addGeometryWindow(view, grouped[i], i == 2, i + 1);
        ASSERT_EQ(view.dataWinIdList(1), QList<int>({1, 3}));
        EXPECT_TRUE(view.changeWindowOrder(2, 272));
        EXPECT_EQ(order(view), QList<int>({2, 1, 3}));
        // Id 1 now means the window tagged 2, which the previous move put first. Going one step
        // forward it passes both members of the group, since a step must not land between a window
        // and its overlay.
        EXPECT_TRUE(view.changeWindowOrder(1, 271));
        EXPECT_EQ(order(view), QList<int>({1, 3, 2}));
        // Group {1, 3} one step to the front, past window 2.
        EXPECT_TRUE(view.changeWindowOrder(1, 271));
        EXPECT_EQ(order(view), QList<int>({2, 1, 3}));
    }

    // Already in front or behind all: nothing moves.
    RView view(nullptr, nullptr);
    addGeometryWindow(view, 0, false, 1);
    addGeometryWindow(view, 11, false, 2);
    // Window 2 is the last of the list and so already in front; both forward commands report that
    // nothing moved.
    EXPECT_FALSE(view.changeWindowOrder(2, 273));
    EXPECT_FALSE(view.changeWindowOrder(2, 271));
    EXPECT_TRUE(view.changeWindowOrder(2, 274));
    EXPECT_EQ(order(view), QList<int>({2, 1}));
    // After the move the id 1 belongs to the window tagged 2, which is already at the back.
    EXPECT_FALSE(view.changeWindowOrder(1, 272));
}

// Checks the relations between windows of matching geometry, and how an empty view and unknown ids
// are answered.
TEST(RView, RegistryOfWindowsAndGroups)
{
    RView view(nullptr, nullptr);
    EXPECT_TRUE(view.dataWinIdList(-1).isEmpty());
    EXPECT_EQ(view.dataWinCount(RDataWindow::AnyScope), 0);
    // Clearing the view returns 1 even when it holds no window to delete. With five data windows
    // and a map, a later test gets 6, so in both cases the result is the number of data windows
    // plus one.
    EXPECT_EQ(view.deleteWindows(-1), 1);

    // Two normal windows of one geometry, an overlay over them, a lone overlay.
    addGeometryWindow(view, 5, false, 1);
    addGeometryWindow(view, 5, false, 2);
    addGeometryWindow(view, 5.02, true, 3);
    addGeometryWindow(view, 20, true, 4);
    // The parent is the first other ordinary window with the same geometry. Hence window 1 has
    // parent 2, windows 2 and 3 have parent 1, and the lone overlay 4 has none. Here -1 means no
    // such window and not the canvas. Ids 0, 5 and -3 are no data windows and give an empty group.
    struct
    {
        int id;
        int parent;
        int overlay;
        QList<int> group;
    } cases[] = {
        {1, 2, 3, {1, 3}},
        // Its geometry matches window 1, which is first and holds the overlay.
        {2, 1, -1, {2}},
        {3, 1, -1, {1, 3}},
        {4, -1, -1, {4}},
        {0, -1, -1, {}},
        {5, -1, -1, {}},
        {-3, -1, -1, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(view.parentWinID(c.id), c.parent) << c.id;
        EXPECT_EQ(view.overlayWinID(c.id), c.overlay) << c.id;
        EXPECT_EQ(view.dataWinIdList(c.id), c.group) << c.id;
    }
    // Id -1 stands for the whole view and lists each data window.
    EXPECT_EQ(view.dataWinIdList(-1), QList<int>({1, 2, 3, 4}));

    // The name is made from the id alone, without a view, so 7 gets a name although no such window
    // exists here.
    struct
    {
        int id;
        bool longForm;
        const char* name;
    } names[] = {{7, false, "7"}, {7, true, "Window 7"}, {-2, true, "Canvas"}, {-1, false, "C"},
                 {0, true, "Map"}, {0, false, "M"}};
    for (const auto& n : names)
        EXPECT_EQ(RView::windowName(n.id, n.longForm), n.name) << n.id;

    // Visibility: the canvas always, data windows once drawn, the map only with pieces.
    view.dataWins[1]->drawn = true;
    // Indexed by id + 1, because the ids start at -1: entry 0 is the canvas, entry 1 the map,
    // which does not exist yet, and entry 3 the drawn window 2.
    const bool visible[] = {true, false, false, true, false, false};
    for (int id = -1; id <= 4; ++id)
        EXPECT_EQ(view.isWindowVisible(id), visible[id + 1]) << id;
    RMapWindow* map = addMapWindow(view, {});
    EXPECT_FALSE(view.isWindowVisible(0));
    map->pieces.append(RPixmap());
    EXPECT_TRUE(view.isWindowVisible(0));
}

// Deletes single windows, then the whole view, and fills it again in between. The offsets lie 11
// apart, so no window belongs to the group of another.
TEST(RView, DeletingAndReplacingWindows)
{
    RView view(nullptr, nullptr);
    for (int i = 1; i <= 4; ++i)
        addGeometryWindow(view, 11 * i, false, i);
    EXPECT_FALSE(view.deleteWindows(5));
    // The windows behind the deleted one move up, so the window tagged 3 has id 2 from here on.
    EXPECT_TRUE(view.deleteWindows(2));
    EXPECT_EQ(order(view), QList<int>({1, 3, 4}));

    auto* appended = new RDataWindow(&view, nullptr, RDataWindow::SCATTER);
    // Three windows are left. Id 0 and the first id past the end both append, giving 4 and then 5.
    EXPECT_EQ(view.setDataWin(appended, 0), 4);
    EXPECT_EQ(view.setDataWin(new RDataWindow(&view, nullptr, RDataWindow::SCATTER), 5), 5);
    EXPECT_EQ(view.dataWinCount(RDataWindow::SCATTER), 2);

    addMapWindow(view, {});
    // Puts an object on the canvas itself, to show that clearing the view empties the canvas as
    // well.
    view.window(-1, true)->gObjList.append(new RAnnotation(view.window(-1, true), "x", 1, 1, 10, 0, RTextAlign(),
                                                           0, -1, -1, LineWidth(0), LineStyle(0), atUser,
                                                           true, false, false));
    EXPECT_EQ(view.deleteWindows(-1), 6);
    EXPECT_EQ(view.mapWin, nullptr);
    // The canvas outlives the clearing and can still be fetched; only its objects are gone.
    EXPECT_TRUE(view.window(-1, true)->gObjList.isEmpty());
    EXPECT_EQ(view.deleteDataWindows(), 0);

    addMapWindow(view, {});
    // Id 0 removes just the map, and a cleared view accepts a new one beforehand.
    EXPECT_TRUE(view.deleteWindows(0));
    EXPECT_EQ(view.window(0, false), nullptr);
}

// The list of variables shown is brought in line with the collection: unknown ids go, missing ones
// are added at the end in the collection's order, and the order chosen by the user stays.
TEST(RView, ShowListFollowsTheCollection)
{
    filtertest::Collection data;
    RView view(nullptr, &data.collection);
    const QList<int> ids = data.collection.dataVarIdList(true, true);
    // The three ids are read by index below, so a shorter list has to end the test here.
    ASSERT_GE(ids.size(), 3);
    // Stand-ins for the ids [1, 2, 5] of the collection.
    const int a = ids[0], b = ids[1], c = ids[2];
    const int unknown = 9999;
    view.dataVarShowList = {c, a, unknown};
    QList<int> expected = {c, a, b};
    for (int id : ids.mid(3))
        expected << id;
    // Counts the changes: one id removed, b added, and each id after the third added. With five
    // variables that is 1 + 1 + 2 = 4.
    EXPECT_EQ(view.dataVarShowListCheck(), 1 + 1 + ids.size() - 3);
    EXPECT_EQ(view.dataVarShowList, expected);
    // The list is in order now, so a second check changes nothing and returns 0.
    EXPECT_EQ(view.dataVarShowListCheck(), 0);
    view.setDefaultDataVarShowList();
    EXPECT_EQ(view.dataVarShowList, ids);
}

namespace {

// Makes a derived variable of the given kind without a collection or input variables. Status and
// message are there only because the constructor wants them; they are not looked at.
RDrvdVariable* derived(DRVDVART::VarType kind)
{
    QEL::Status status;
    QString message;
    return new RDrvdVariable(status, message, nullptr, "v", "", kind, 2, {}, {}, {}, {}, nullptr);
}

} // namespace

// Moves a view from one collection to another and checks that it takes its derived variables
// along, lends them to the new collection and adapts the cruises of its station filter.
TEST(RView, MovesToAnotherCollectionWithItsVariablesAndCruise)
{
    struct
    {
        std::vector<filtertest::StoredStation> from;
        // Empty means that the filter keeps the cruises it had before the move. Only the first
        // row, where the source has no cruise unknown to the target, names a list; C9 and X7 do
        // not occur in the target.
        QStringList cruisesAfter;
    } cases[] = {
        {{{"C1", "1", "B", 10, "", 0}}, {"C1"}},
        {{{"C1", "1", "B", 10, "", 0}, {"C9", "1", "B", 10, "", 0}}, {}},
        {{{"X7", "1", "B", 10, "", 0}}, {}},
    };
    for (const auto& c : cases) {
        filtertest::Collection source(c.from);
        filtertest::Collection target({{"C1", "1", "B", 10, "", 0}, {"C2", "1", "B", 10, "", 0}});
        RView view(nullptr, &source.collection);
        view.setStationFilter(new RStationFilter(&source.collection, nullptr));
        // Appending through the collection fills the view's set, because the view has lent it to
        // the collection.
        for (DRVDVART::VarType kind : {DRVDVART::LONGITUDE, DRVDVART::LATITUDE, DRVDVART::SECTION_COORDINATE})
            source.collection.appendDerivedVar(derived(kind), QEL::missINT32);
        RDrvdVarSet* old = view.drvdVarSet;
        QStringList cruises;
        QString type, first, last;
        int firstId, lastId;
        // Read before the move, since the expected list of the last two rows is the one from
        // before.
        view.stationFilter->names(cruises, type, first, last, firstId, lastId);
        const QStringList expected = c.cruisesAfter.isEmpty() ? cruises : c.cruisesAfter;

        EXPECT_TRUE(view.changeCollectionTo(&target.collection));
        EXPECT_EQ(view.collection, &target.collection);
        EXPECT_NE(view.drvdVarSet, old);
        EXPECT_EQ(target.collection.derivedVarSet(), view.drvdVarSet);
        // The old collection must not go on pointing to a set of the view that has left it.
        EXPECT_EQ(source.collection.derivedVarSet(), nullptr);
        // The three variables arrive with their ids: two counted from 100000 and the section
        // coordinate at 200000.
        EXPECT_EQ(view.drvdVarSet->varIdList(), QList<int>({100000, 100001, 200000}));
        // The shown variables are set to those of the new collection, in its order.
        EXPECT_EQ(view.dataVarShowList, target.collection.dataVarIdList(true, true));
        view.stationFilter->names(cruises, type, first, last, firstId, lastId);
        EXPECT_EQ(cruises, expected) << c.from.size();
    }
}

namespace {

// Answers the property dialogs, turning to another page: 3 (the window's) or 2 (the map's) when
// it accepts, else 1. The window's dialog is answered on its form: a new font size and OK, or
// Cancel.
class PropertiesWindow : public ScriptedWindow
{
public:
    bool answerDialog(RScriptedDialog& dialog) override
    {
        // The base class decides first, as its answer selects the page to turn to and the button
        // to press.
        const bool accepted = ScriptedWindow::answerDialog(dialog);
        if (auto* win = dynamic_cast<DlgWinProperties*>(&dialog)) {
            // The page is turned before the button is pressed, so it is the last page shown when
            // the dialog closes.
            win->findChild<QTabWidget*>("tabWidget")->setCurrentIndex(accepted ? 3 : 1);
            if (accepted)
                win->findChild<QLineEdit*>("leFontSize")->setText("12");
            EXPECT_TRUE(clickButton(*win, accepted ? "buttonOk" : "buttonCancel"));
        }
        // For the map only the page is turned; no button is pressed, and the returned value alone
        // is the answer.
        if (auto* map = dynamic_cast<DlgMapProperties*>(&dialog))
            map->findChild<QTabWidget*>("tabWidget")->setCurrentIndex(accepted ? 2 : 1);
        return accepted;
    }
    void enableActionScopeChanged(int id) override { scopeChanged << id; }
    QList<int> scopeChanged;
};

} // namespace

// Opens the property dialogs for a data window and for the map, refused and accepted. Accepting
// records an undo step and renews the window; the last page is remembered in both cases.
TEST(RView, WindowPropertiesRecordTheirStepAndPage)
{
    // Declared before the collection, so it is destroyed after it and the files exist as long as
    // the collection is in use. A collection on disk is needed because the page is read back from
    // its settings file.
    QTemporaryDir dir;
    const QString path = dir.filePath("w.qel");
    ASSERT_EQ(testcoll::createCollection(path, QELCF6, RMetaVarInfoSet::mandatoryMetaVars(QELCF6),
                                         testcoll::makeVars({{"Depth", "m", QELVariable::BASIC, 1,
                                                              QELVariable::FLOAT}})),
              QEL::NoErr);
    RCollection coll(path);
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    const AppStatus::ID before = AppStatus::instance()->setAppStatus(AppStatus::Ready);
    struct
    {
        int id;
        const char* dialog;
        bool accept;
        const char* memo;
        const char* key;
        int page;
    } cases[] = {
        // The page shown last is kept after either result.
        {2, "DlgWinProperties", false, nullptr, "WinProperties_Page", 1},
        {2, "DlgWinProperties", true, "Edit Window 2 Properties", "WinProperties_Page", 3},
        {0, "DlgMapProperties", false, nullptr, "MapProperties_Page", 1},
        {0, "DlgMapProperties", true, "Edit Map Properties", "MapProperties_Page", 2},
    };
    for (const auto& c : cases) {
        PropertiesWindow window;
        RView view(&window, &coll);
        addMapWindow(view, {});
        addGeometryWindow(view, 0, false, 1);
        RDataWindow* second = addGeometryWindow(view, 11, false, 2);
        markCaptured(second);
        view.mapWin->setDone(RMapWindow::SelectStations);
        // Removes the page stored by the previous row, which could otherwise pass for the result
        // of this one.
        QFile::remove(coll.settingsFilePath());
        // A dialog missing from this list is refused, which gives the rows that cancel.
        if (c.accept)
            window.acceptedDialogs << c.dialog;

        EXPECT_EQ(view.setWinProperties(c.id), c.accept) << c.dialog;
        EXPECT_EQ(window.asked, QStringList({c.dialog}));
        EXPECT_EQ(view.modified, c.accept);
        EXPECT_EQ(view.undoMemos(), c.memo ? QStringList({c.memo}) : QStringList());
        RConfig settings(coll.settingsFilePath(), nullptr, "Recent");
        // The default 0 is none of the expected pages 1, 2 and 3, so a page that was not written
        // makes the check fail.
        EXPECT_EQ(settings.getIntEntry(c.key, 0), c.page) << c.dialog << c.accept;
        // An accepted data window is erased and its id announced to the main window. The map
        // instead has its station selection pending again.
        if (c.id == 2) {
            EXPECT_EQ(isErased(second), c.accept);
            EXPECT_EQ(window.scopeChanged, c.accept ? QList<int>({2}) : QList<int>());
        } else {
            EXPECT_EQ(view.mapWin->isToDo(RMapWindow::SelectStations), c.accept);
        }
    }
    // No canvas to edit, no window beyond the list; batch mode never accepts.
    PropertiesWindow window;
    // The dialog would be accepted, so each refusal below comes from the id or from batch mode.
    window.acceptedDialogs << "DlgWinProperties";
    RView view(&window, &coll);
    addGeometryWindow(view, 0, false, 1);
    EXPECT_FALSE(view.setWinProperties(-1));
    EXPECT_FALSE(view.setWinProperties(2));
    // Id 1 exists and its dialog is on the accepted list; batch mode is the only reason left for
    // the refusal.
    window.batch = true;
    EXPECT_FALSE(view.setWinProperties(1));
    AppStatus::instance()->setAppStatus(before);
}

namespace {

// Fixes the clock. Month, day, minute and second are below ten, so a missing leading zero shows up
// in the expanded text.
class ClockWindow : public ScriptedWindow
{
public:
    QDateTime currentDateTime() override { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); }
};

} // namespace

// Repeats the text functions with a known time, which allows exact texts, and adds the functions
// for the view's file.
TEST(RView, TextFunctionsWithAFixedClock)
{
    filtertest::Collection data({{"C1", "1", "B", 10, "", 0}});
    ClockWindow window;
    RView view(&window, &data.collection);
    view.filePath = "D:\\work\\views\\Sections.Temp.xview";
    const QString collectionPath = data.collection.filePath();
    // =viewName() drops the folders and only the last extension, so the inner dot of Sections.Temp
    // stays. A name without its closing bracket is no function and is left as typed.
    struct
    {
        QString text;
        QString expanded;
    } cases[] = {
        {"=date()T=time()", "2024-03-05T14:07:09"},
        {"Created =date(), again =DATE()", "Created 2024-03-05, again 2024-03-05"},
        {"=Collection() / =COLLECTIONNAME()", collectionPath + " / " + data.collection.name()},
        {"=viewName()", "Sections.Temp"},
        {"=view() | =cfg_file()", "D:/work/views/Sections.Temp.xview | D:/work/views/Sections.Temp.xview"},
        {"=dat() and =section()", "=dat() and "},
        {"=viewName(", "=viewName("},
    };
    for (const auto& c : cases)
        EXPECT_EQ(view.evaluateString(c.text), c.expanded) << c.text.toStdString();

    // A value naming a function is inserted as it is, and the expansion ends.
    view.filePath = "/v/=viewName()=view().xview";
    EXPECT_EQ(view.evaluateString("=view()"), "/v/=viewName()=view().xview");
    // The value starts with the function that was replaced, so expansion has to go on after the
    // inserted text and not at its beginning.
    EXPECT_EQ(view.evaluateString("=viewName()"), "=viewName()=view()");
    EXPECT_EQ(view.fileName(), "=viewName()=view()");
    // The extension includes its dot, so file name and extension put together give the last part
    // of the path.
    EXPECT_EQ(view.fileExtension(), ".xview");
}

// Checks that the long argument list of appendDataWindow reaches the right properties of the new
// window.
TEST(RView, AppendsDataWindowsWithGeometryAndAxes)
{
    filtertest::Collection data;
    // Declared before the view, because the surface window keeps this very pointer and no copy of
    // the map.
    RGeographicMap map(-30.0, 10.0, 20.0, 60.0);
    RView view(nullptr, &data.collection);
    // The four numbers are x length, x offset, y length and y offset. Then each axis has a
    // variable id and a flag for reversal: here y shows variable 2 and is reversed.
    RDataWindow* scatter =
        view.appendDataWindow(nullptr, RDataWindow::SCATTER, 12, 2, 9, 3, 1, false, 2, true, 3, false);
    RDataWindow* surface = view.appendDataWindow(&map, RDataWindow::SURFACE, 10, 15, 8, 3, 4, false, -1, false, 5,
                                                 false);
    ASSERT_EQ(view.window(1, true), scatter);
    ASSERT_EQ(view.window(2, true), surface);
    double xLength, xOffset, yLength, yOffset;
    scatter->geometryBB(xLength, xOffset, yLength, yOffset);
    EXPECT_EQ(QList<double>({xLength, xOffset, yLength, yOffset}), QList<double>({12, 2, 9, 3}));
    EXPECT_EQ(scatter->scope, RDataWindow::SCATTER);
    EXPECT_EQ(scatter->axisVarID(RProjector::X), 1);
    EXPECT_EQ(scatter->axisVarID(RProjector::Y), 2);
    EXPECT_TRUE(scatter->isReversed(RProjector::Y));
    EXPECT_EQ(scatter->axisVarID(RProjector::Z), 3);
    EXPECT_EQ(scatter->geographicMap(), nullptr);
    EXPECT_EQ(surface->geographicMap(), &map);
    // The canvas is the parent, as for the map. The member is qualified because RDataWindow is a
    // QObject too, which has a parent of its own.
    EXPECT_EQ(surface->RWindow::parent, view.window(-1, true));
}

// Builds a new layout from an existing view. Map, iso variables, filter and derived variables
// become separate objects, while the current station and sample and the order of shown variables
// carry over.
TEST(RView, NewLayoutKeepsTheMapAndSelectionsOfTheOther)
{
    filtertest::Collection data({{"C1", "1", "B", 10, "", 0}, {"C1", "2", "B", 10, "", 0}});
    RView other(nullptr, &data.collection);
    // Replaces the map by one made here; the old one is deleted first, as the view's pointer is
    // about to be overwritten.
    delete other.geoMap;
    other.geoMap = new RGeographicMap(-30.0, 10.0, 20.0, 60.0);
    // The layout's station filter looked at the map that went.
    other.setStationFilter(new RStationFilter(&data.collection, other.geoMap));
    other.setMapWin(new RMapWindow(&other, &data.collection, nullptr, other.geoMap, 20, 1, 15, 2,
                                   static_cast<QPaintDevice*>(nullptr)));
    other.mapWin->setSymbolProperties(SymbolType(3), 5, 1.5, 0.4);
    other.setStationFilter(new RStationFilter(&data.collection, other.geoMap));
    // Takes the address of the map window's valid stations, so the map window has to be in place
    // before.
    other.setIsoVarSet(new RIsoVarSet(&data.collection, &other.mapWin->validStations, other.geoMap));
    other.isoVarSet->appendVar(new RIsoVariable(other.isoVarSet, 2, 0, 100), QEL::missINT32);
    // One variable alone, yet its id is 100001, the same as when a longitude comes before it: the
    // id depends on the kind and not on the position.
    data.collection.appendDerivedVar(derived(DRVDVART::LATITUDE), QEL::missINT32);
    other.dataVarShowList = {2, 0};
    other.currentStation = 1;
    other.currentSample = 0;

    RView made(&other, RViewDoc::TwoPickWin);
    ASSERT_NE(made.mapWin, nullptr);
    EXPECT_NE(made.mapWin, other.mapWin);
    EXPECT_NE(made.geoMap, other.geoMap);
    EXPECT_EQ(made.mapWin->geographicMap(), made.geoMap);
    double xLength, xOffset, yLength, yOffset;
    made.mapWin->geometryBB(xLength, xOffset, yLength, yOffset);
    // The copied map takes the template's place on the page.
    EXPECT_EQ(QList<double>({xLength, xOffset, yLength, yOffset}), QList<double>({8.5, 1.5, 7.5, 1}));
    SymbolType type;
    int color;
    double size, smallSize;
    made.mapWin->symbolProperties(type, color, size, smallSize);
    EXPECT_EQ(type, SymbolType(3));
    EXPECT_EQ(color, 5);
    EXPECT_NE(made.drvdVarSet, other.drvdVarSet);
    EXPECT_EQ(made.drvdVarSet->varIdList(), QList<int>({100001}));
    // The collection now uses the set of the view made last. That view is declared last and so
    // destroyed first, which hands the set back in the right order.
    EXPECT_EQ(data.collection.derivedVarSet(), made.drvdVarSet);
    EXPECT_EQ(made.dataVarShowList, QList<int>({2, 0}));
    ASSERT_NE(made.isoVarSet, nullptr);
    EXPECT_EQ(made.isoVarCount(), other.isoVarCount());
    ASSERT_NE(made.stationFilter, nullptr);
    EXPECT_NE(made.stationFilter, other.stationFilter);
    EXPECT_EQ(made.currentStation, 1);
    EXPECT_EQ(made.currentSample, 0);
    // The new view gets its path from the collection's views folder and the layout's name, and
    // counts as modified from the start.
    EXPECT_EQ(made.filePath, data.collection.viewsDir() + "TwoPickWin.xview");
    EXPECT_TRUE(made.modified);
    EXPECT_NE(made.history, nullptr);

    // Clearing removes map, filter and iso variables, but leaves a canvas and an empty set of
    // derived variables, so both can still be used without a null check.
    made.clear();
    EXPECT_TRUE(made.filePath.isEmpty());
    EXPECT_FALSE(made.modified);
    EXPECT_EQ(made.mapWin, nullptr);
    EXPECT_EQ(made.geoMap, nullptr);
    EXPECT_EQ(made.isoVarSet, nullptr);
    EXPECT_EQ(made.stationFilter, nullptr);
    EXPECT_EQ(made.drvdVarSet->size(), 0);
    EXPECT_NE(made.window(-1, true), nullptr);
}

// A view made from text has a history only if the text is a view document of an accepted version.
// The root name must match in case, and 0.21 is refused while the older 0.16 passes.
TEST(RView, FromDocumentTextOnlyWhenItIsAViewDocument)
{
    filtertest::Collection data;
    struct
    {
        QString text;
        bool history;
    } cases[] = {
        {"<?xml version=\"1.0\"?><View collection=\"x\" xview=\"0.16\"/>", true},
        {"<View collection=\"x\" xview=\"0.21\"/>", false},
        {"<view xview=\"0.20\"/>", false},
        {"not xml", false},
    };
    for (const auto& c : cases) {
        // The cast gives the null pointer a type, which selects the intended constructor.
        RView view(&data.collection, static_cast<RMainWindowServices*>(nullptr), c.text);
        EXPECT_EQ(view.history != nullptr, c.history) << c.text.toStdString();
        // Reading a document is no change by the user, whether or not it succeeded.
        EXPECT_FALSE(view.modified);
    }
}

// Checks the declaration and root attributes of a written document, then the messages shown when a
// document is refused.
TEST(RView, DocumentFrameAndItsValidation)
{
    filtertest::Collection data;
    RView view(nullptr, &data.collection);
    const QDomDocument document = view.toDomDocument();
    EXPECT_EQ(document.firstChild().toProcessingInstruction().data(),
              "version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"");
    EXPECT_EQ(document.documentElement().attribute("xview"), "0.20");
    EXPECT_EQ(document.documentElement().attribute("collection"), data.collection.name());

    const QString fileMessage = "Loading View\u2026: Unsupported file. (2)";
    const QString versionMessage = "Loading View\u2026: Unsupported view version.\n\nInstalling the latest QEL "
                                   "release may solve this problem. (2)";
    // A missing version and a wrong root name both count as an unsupported file, not as an
    // unsupported version. Versions must not be compared as plain decimal numbers: 0.9 would then
    // be newer than 0.20 yet is accepted, and 0.2 would equal 0.20 yet is refused.
    struct
    {
        const char* text;
        bool valid;
        QString box;
    } cases[] = {{"<View xview=\"0.9\"/>", true, ""},
                 {"<view xview=\"0.20\"/>", false, fileMessage},
                 {"<View/>", false, fileMessage},
                 {"<View xview=\"0.21\"/>", false, versionMessage},
                 {"<View xview=\"0.2\"/>", false, versionMessage}};
    for (const auto& c : cases) {
        // A new window for each row, so that its list of boxes holds only the messages of this
        // document.
        ScriptedWindow window;
        QDomDocument parsed;
        ASSERT_TRUE(parsed.setContent(QString(c.text)));
        // Without a window the verdict is the same, but there is nobody to show a message to.
        EXPECT_EQ(RViewDoc::isValidXViewDocument(parsed, nullptr), c.valid) << c.text;
        EXPECT_EQ(RViewDoc::isValidXViewDocument(parsed, &window), c.valid) << c.text;
        EXPECT_EQ(window.boxes, c.box.isEmpty() ? QStringList() : QStringList({c.box})) << c.text;
    }
}
