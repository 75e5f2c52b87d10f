#include "views/RView.h"

#include "ScriptedWindow.h"
#include "collops/FilterTestCollection.h"
#include "collops/RStation.h"
#include "maps/RMapWindow.h"
#include "util/AppStatus.h"
#include "util/System.h"

#include <QDate>
#include <QPointer>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using Scope = RDataWindow::WindowScope;
using Action = RDataWindow::WindowAction;

const RVarIdentifier missingVar(QEL::missINT32, RVarIdentifier::DataVar);

// Counts the re-announcements of the current station.
class CountingWindow : public ScriptedWindow
{
public:
    void reloadCurrent() override { ++reloads; }
    int reloads = 0;
};

RMapWindow* addMapWindow(RView& view, const QVector<int>& validIds)
{
    auto* map = new RMapWindow(view.window(-1, false));
    for (int id : validIds)
        map->validStations.append(id);
    view.setMapWin(map);
    return map;
}

RDataWindow* addDataWindow(RView& view, Scope scope, RVarIdentifier x, RVarIdentifier y, RVarIdentifier z)
{
    auto* w = new RDataWindow(&view, view.collection, scope);
    w->xVar = x;
    w->yVar = y;
    w->zVar = z;
    w->setDone(RDataWindow::EndOfSteps);
    view.setDataWin(w, 0);
    return w;
}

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

bool isErased(const RDataWindow* w)
{
    return w->pieces.isEmpty() && !w->painted && !w->drawn;
}

} // namespace

TEST(RView, WindowRegistryByIdAndBack)
{
    RView view(nullptr, nullptr);
    RWindow* canvas = view.window(-1, true);
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->drawn);
    EXPECT_EQ(view.window(0, false), nullptr);

    RMapWindow* map = addMapWindow(view, {});
    RDataWindow* w1 = addDataWindow(view, RDataWindow::STATION, missingVar, missingVar, missingVar);
    RDataWindow* w2 = addDataWindow(view, RDataWindow::SCATTER, missingVar, missingVar, missingVar);
    RWindow foreign(nullptr, 0, 0);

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

    struct
    {
        const RWindow* window;
        int id;
    } ids[] = {{canvas, -1}, {map, 0}, {w1, 1}, {w2, 2}, {&foreign, QEL::missINT32}, {nullptr, QEL::missINT32}};
    for (const auto& c : ids)
        EXPECT_EQ(view.windowID(c.window), c.id) << c.id;
}

TEST(RView, SetDataWinReplacesInPlaceOrAppends)
{
    RView view(nullptr, nullptr);
    RDataWindow* first = addDataWindow(view, RDataWindow::STATION, missingVar, missingVar, missingVar);
    addDataWindow(view, RDataWindow::STATION, missingVar, missingVar, missingVar);
    auto* replacement = new RDataWindow(&view, nullptr, RDataWindow::SECTION);
    QPointer<RDataWindow> old(first);
    EXPECT_EQ(view.setDataWin(replacement, 1), 1);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(view.window(1, true), replacement);
    EXPECT_EQ(view.setDataWin(new RDataWindow(&view, nullptr, RDataWindow::SURFACE), 7), 3);
    EXPECT_EQ(view.dataWins.size(), 3);
}

TEST(RView, RequestsReachTheWindowsOfAScopeShowingAVariable)
{
    RView view(nullptr, nullptr);
    const RVarIdentifier temp(3, RVarIdentifier::DataVar);
    const RVarIdentifier tempIso(3, RVarIdentifier::IsoVar);
    RDataWindow* station = addDataWindow(view, RDataWindow::STATION, temp, missingVar, missingVar);
    RDataWindow* scatter1 = addDataWindow(view, RDataWindow::SCATTER, missingVar, missingVar, temp);
    RDataWindow* scatter2 = addDataWindow(view, RDataWindow::SCATTER, missingVar, missingVar, missingVar);
    RDataWindow* surface = addDataWindow(view, RDataWindow::SURFACE, tempIso, missingVar, missingVar);
    const QList<RDataWindow*> all {station, scatter1, scatter2, surface};

    struct
    {
        Scope scope;
        int count;
    } counts[] = {{RDataWindow::STATION, 1}, {RDataWindow::SCATTER, 2}, {RDataWindow::SECTION, 0},
                  {RDataWindow::SURFACE, 1}, {RDataWindow::AnyScope, 4}};
    for (const auto& c : counts)
        EXPECT_EQ(view.dataWinCount(c.scope), c.count) << c.scope;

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

TEST(RView, EraseAndRangeInvalidationTouchOnlyTheWindowsConcerned)
{
    RView view(nullptr, nullptr);
    const RVarIdentifier depth(0, RVarIdentifier::DataVar);
    RDataWindow* both = addDataWindow(view, RDataWindow::STATION, depth, depth, missingVar);
    RDataWindow* zOnly = addDataWindow(view, RDataWindow::SECTION, missingVar, missingVar, depth);
    RDataWindow* other = addDataWindow(view, RDataWindow::SECTION, RVarIdentifier(1, 1), missingVar, missingVar);
    for (RDataWindow* w : {both, zOnly, other})
        markCaptured(w);

    for (RDataWindow* w : {both, zOnly, other}) {
        w->setUserDomain(0, 10, 0, 20);
        w->colorScale.setZRange(1, 2);
    }
    EXPECT_EQ(view.dwInvalidateRanges(depth), 3);
    // An invalidated range is automatic again: -1e10 .. 1e10.
    auto automatic = [](RDataWindow* w, RProjector::AxisID axis) {
        double x0, x1, y0, y1;
        w->userDomain(x0, x1, y0, y1);
        const double lo = axis == RProjector::X ? x0 : axis == RProjector::Y ? y0 : w->colorScale.zMin;
        return lo == QEL::missDOUBLE;
    };
    EXPECT_TRUE(automatic(both, RProjector::X) && automatic(both, RProjector::Y) && !automatic(both, RProjector::Z));
    EXPECT_TRUE(!automatic(zOnly, RProjector::X) && automatic(zOnly, RProjector::Z));
    EXPECT_FALSE(automatic(other, RProjector::X) || automatic(other, RProjector::Z));
    EXPECT_TRUE(isErased(both));
    EXPECT_TRUE(isErased(zOnly));
    EXPECT_FALSE(isErased(other));
    EXPECT_EQ(view.dwInvalidateRanges(RVarIdentifier(5, 1)), 0);

    markCaptured(both);
    view.dwErase(RDataWindow::SECTION);
    EXPECT_FALSE(isErased(both));
    EXPECT_TRUE(isErased(other));
    view.dwErase(RDataWindow::AnyScope);
    EXPECT_TRUE(isErased(both));
    // Erasing requests nothing.
    EXPECT_EQ(pending(both), "00000");
}

TEST(RView, UndoStepsAreRecordedOutsideLayoutMode)
{
    RView view(nullptr, nullptr);
    AppStatus& status = *AppStatus::instance();
    const AppStatus::ID before = status.setAppStatus(AppStatus::Ready);
    EXPECT_TRUE(view.addUndoStep("Edit Map Properties"));
    EXPECT_TRUE(view.modified);
    view.modified = false;
    status = AppStatus::LayoutMode;
    EXPECT_FALSE(view.addUndoStep("Change Window Layout"));
    EXPECT_FALSE(view.modified);
    status = before;
    EXPECT_EQ(view.undoMemos, QStringList {"Edit Map Properties"});
}

TEST(RView, FinishSectionActionRequestsAsAsked)
{
    CountingWindow main;
    RView view(&main, nullptr);
    QList<RView*> painted;
    QObject::connect(&view, &RView::paintToCanvasFinished, [&painted](RView* v) { painted.append(v); });
    RMapWindow* map = addMapWindow(view, {});
    RDataWindow* section = addDataWindow(view, RDataWindow::SECTION, missingVar, missingVar, missingVar);
    RDataWindow* scatter = addDataWindow(view, RDataWindow::SCATTER, missingVar, missingVar, missingVar);
    const AppStatus::ID before = AppStatus::instance()->setAppStatus(AppStatus::Ready);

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
        section->setDone(RDataWindow::EndOfSteps);
        map->setDone(RMapWindow::SelectStations);
        view.finishSectionAction(c.changed, c.reload, c.redraw);
        ++n;
        EXPECT_EQ(pending(section), c.sectionSteps) << n;
        EXPECT_EQ(pending(scatter), "00000") << n;
        EXPECT_EQ(map->isToDo(RMapWindow::SelectStations), c.mapStep0) << n;
        EXPECT_EQ(view.undoMemos.size(), c.memos) << n;
        EXPECT_EQ(main.reloads, n);
        EXPECT_EQ(view.paintRequests.last(), qMakePair(-1, true));
    }
    AppStatus::instance()->setAppStatus(before);
    EXPECT_EQ(view.undoMemos, QStringList {"Manage Section"});
    EXPECT_EQ(painted, QList<RView*>({&view, &view, &view}));
}

TEST(RView, CurrentStationStaysAmongTheValidStations)
{
    filtertest::Collection data({{"C1", "1", "B", 10, "", 0}, {"C1", "2", "B", 10, "", 0},
                                 {"C1", "3", "B", 10, "", 0}});
    data.storage->stored[2].sampleCount = 20;
    RView view(nullptr, &data.collection);
    RMapWindow* map = addMapWindow(view, {0, 2});

    view.currentChanged(2, 5, false);
    EXPECT_EQ(view.currentStation, 2);
    EXPECT_EQ(view.currentSample, 5);
    EXPECT_EQ(view.currentValID(), 1);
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
    EXPECT_EQ(view.currentSample, 0);

    // The filter dropped the current station.
    map->validStations.clear();
    map->validStations.append(2);
    view.currentChanged(-1, -1, false);
    EXPECT_EQ(view.currentStation, -1);
    EXPECT_EQ(view.currentSample, -1);
    EXPECT_EQ(view.currentValID(), -1);
}

TEST(RView, CurrentAlignFollowsTheClickAroundTheStation)
{
    filtertest::Collection data({{"C1", "1", "B", 10, "", 0}});
    RView view(nullptr, &data.collection);
    RMapWindow* map = addMapWindow(view, {0});
    map->validStations.px[0] = 100;
    map->validStations.py[0] = 100;
    EXPECT_EQ(view.currentAlign.alignment(), RTextAlign::LeftTop);
    view.setCurrentAlign(QPoint(50, 50));
    // No station current: nothing changes.
    EXPECT_EQ(view.currentAlign.alignment(), RTextAlign::LeftTop);
    view.currentChanged(0, -1, false);
    view.setCurrentAlign(QPoint(50, 50));
    EXPECT_EQ(view.currentAlign.alignment(),
              map->validStations.textAlignFromStatID(0, QPoint(50, 50)));
    EXPECT_NE(view.currentAlign.alignment(), RTextAlign::LeftTop);
}

TEST(RView, EvaluateStringReplacesEveryTextFunction)
{
    filtertest::Collection data({{"C1", "1", "B", 10, "", 0}, {"C1", "2", "B", 10, "", 0}});
    RView view(nullptr, &data.collection);
    view.filePath = "C:\\views\\Sections.Temp.xview";
    addMapWindow(view, {1});
    const QString collectionPath = data.collection.filePath();
    const QString user = userName() + '@' + hostName();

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

    const QDate before = QDate::currentDate();
    const QString created = view.evaluateString("Created =date(), again =DATE()");
    const QDate after = QDate::currentDate();
    const QRegularExpression twice("^Created (\\d{4}-\\d\\d-\\d\\d), again (\\d{4}-\\d\\d-\\d\\d)$");
    const auto m = twice.match(created);
    ASSERT_TRUE(m.hasMatch()) << created.toStdString();
    EXPECT_EQ(m.captured(1), m.captured(2));
    EXPECT_TRUE(m.captured(1) == before.toString(Qt::ISODate) || m.captured(1) == after.toString(Qt::ISODate));
    const QString stamp = view.evaluateString("=date()T=time()");
    EXPECT_TRUE(QDateTime::fromString(stamp, Qt::ISODate).isValid()) << stamp.toStdString();
    EXPECT_EQ(stamp.size(), 19);

    // A value holding a function name is inserted as it is.
    view.filePath = "/x/=cfg_file()";
    EXPECT_EQ(view.evaluateString("=cfg_file()"), "/x/=cfg_file()");
}

TEST(RView, LendsItsDerivedVariablesAndGivesThemBack)
{
    filtertest::Collection data;
    RDrvdVarSet* before = data.collection.derivedVarSet();
    {
        RView view(nullptr, &data.collection);
        EXPECT_EQ(data.collection.derivedVarSet(), view.drvdVarSet);
        EXPECT_NE(view.drvdVarSet, nullptr);
    }
    EXPECT_EQ(data.collection.derivedVarSet(), before);
}
