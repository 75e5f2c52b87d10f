/*
 * Drives the selection side of RView: current station and sample, pick list, station filter,
 * section, gazetteer, pointer text and nearest sample. SelectionView joins an in-memory
 * collection, a view and a plain map, and installs a SelectionWindow that logs the view's requests
 * and answers its dialogs from the test. Results are read from those logs, from the undo memos and
 * from lastPaintRequest. The station filter dialog answers through queued events, so a test that
 * opens it has to call settle() before it looks at the outcome.
 */
#include "views/RView.h"

#include "ScriptedPoints.h"
#include "TestFiles.h"
#include "collops/RStation.h"
#include "dialogs/selection/DlgStationFilter.h"
#include "dialogs/views/DlgSectionProp.h"
#include "drawing/GOIdentifier.h"
#include "gobjects/RGazetteer.h"
#include "maps/MapWindowFixture.h"
#include "maps/RSection.h"
#include "util/AppStatus.h"
#include "util/RConfig.h"
#include "views/MapViewSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QPointer>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace {

using maptest::station;

// Records what the view asks of the dock windows and menus, and answers the file dialog, the
// section properties and the station filter from the test.
class SelectionWindow : public maptest::MapTestWindow
{
public:
    void showDockWindows() override { calls << "show"; }
    void hideDockWindows() override { calls << "hide"; }
    void clearDockWidget(int id) override { calls << QStringLiteral("clear %1").arg(id); }
    void setDockWidgetStale(int id) override { calls << QStringLiteral("stale %1").arg(id); }
    void updateDockWidgetList(int id) override { calls << QStringLiteral("fill %1").arg(id); }
    void enableMenuPickList() override { calls << "picks"; }
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool, const QString&) override
    {
        // The question is logged before it is answered, so cancelled dialogs show up too. The " |
        // " separators let tests pick out one field with QString::section(), for example field 3
        // for the start path.
        asked << QStringLiteral("file: %1 | %2 | %3 | %4").arg(caption).arg(mode).arg(filters, startDir);
        if (chosenPath.isEmpty())
            return false;
        path = chosenPath;
        return true;
    }
    // Answers by the type of the dialog and leaves all others to the base class. The return value
    // tells whether the dialog was accepted.
    bool answerDialog(RScriptedDialog& dialog) override
    {
        asked << dialog.dialogName();
        if (auto* properties = dynamic_cast<DlgSectionProp*>(&dialog)) {
            // The name is edited even when the dialog is about to be cancelled, so a test can see
            // that cancelling drops the edit.
            properties->findChild<QLineEdit*>("LineEdit1")->setText(QStringLiteral("Edited"));
            clickButton(*properties, acceptProperties ? "PushButton1" : "PushButton2");
            return acceptProperties;
        }
        if (auto* filter = dynamic_cast<DlgStationFilter*>(&dialog)) {
            // Read before the answer runs, because the answer may turn to another page.
            openedOnPage = filter->currentPage();
            return filterAnswer ? filterAnswer(*filter) : false;
        }
        return maptest::MapTestWindow::answerDialog(dialog);
    }

    QStringList calls;
    // Empty means that the file dialog is cancelled.
    QString chosenPath;
    bool acceptProperties = true;
    // Left unset, the station filter dialog is cancelled.
    std::function<bool(DlgStationFilter&)> filterAnswer;
    int openedOnPage = -1;
    // The corners and vertices the canvas tools are given.
    bool getPoints(RWindow*, double* x, double* y, int maxPoints, int* n) override
    {
        return tools.give(x, y, maxPoints, n);
    }
    ScriptedPoints tools;
};

// The storage's data folder, where the collection settings lie.
struct StorageDirs : testcoll::FakeStorage
{
    using testcoll::FakeStorage::baseDirPath;
};

// A view of an in-memory collection with a plain map over -20..40 E, 10..50 N on a 20 x 16 cm box.
struct SelectionView
{
    explicit SelectionView(const std::vector<filtertest::StoredStation>& stations)
        : data(stations), view(&window, &data.collection)
    {
        // The windows are taken out of the view before the geographic map is deleted, so that none
        // is left in it with a pointer to the old map.
        view.deleteDataWindows();
        view.setMapWin(nullptr);
        delete view.geoMap;
        view.geoMap = new RGeographicMap(-20.0, 40.0, 10.0, 50.0, RMapLayerSeries(), false);
        view.canvasWidget = &window.canvasWidget;
        view.setStationFilter(new RStationFilter(&data.collection, view.geoMap));
        map = new RMapWindow(&view, &data.collection, nullptr, view.geoMap, 20, 2, 16, 2,
                             static_cast<QPaintDevice*>(nullptr));
        view.setMapWin(map);
        RMainWindowServices::install(&window);
        // The using declaration in StorageDirs makes the member accessible, but the pointer formed
        // from it still has the type of the class that declares the member. It can therefore be
        // applied to a storage object that is not a StorageDirs.
        data.storage->*(&StorageDirs::baseDirPath) = data.dir.filePath("filter.Data") + '/';
        // The folder of the settings file has to exist before the page of the filter dialog can be
        // stored there.
        QDir().mkpath(QFileInfo(data.collection.settingsFilePath()).absolutePath());
        // setAppStatus() hands back the status it replaces; the destructor restores it, so one
        // test does not leave its status to the next.
        before = AppStatus::instance()->setAppStatus(AppStatus::Ready);
    }
    ~SelectionView()
    {
        AppStatus::instance()->setAppStatus(before);
        RMainWindowServices::install(nullptr);
        // Dialogs waiting for their deferred deletion go now, while the window, the collection and
        // the view are still alive; the members are destroyed after this body.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Sets the valid stations directly, without filter or painting, so a test decides by itself
    // which ids count as valid.
    void setValid(const QVector<int>& ids)
    {
        map->validStations.clear();
        for (int id : ids)
            map->validStations.append(id);
    }
    // Lets queued answers arrive and closed dialogs go.
    static void settle()
    {
        // processEvents() alone does not carry out deferred deletions here, so they are sent
        // explicitly. Several rounds are made because a delivered answer can post further events.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    int storedPage() const
    {
        // Opens the settings anew on each call, so the value comes from the file and not from the
        // view; -1 means that no page was stored.
        const RConfig settings(data.collection.settingsFilePath(), nullptr, QStringLiteral("Recent"));
        return settings.getIntEntry(QStringLiteral("StatSelCriteria_Page"), -1);
    }
    QString write(const char* name, const QByteArray& text)
    {
        const QString path = data.dir.filePath(name);
        writeFile(path, text);
        return path;
    }
    RDataWindow* addWindow(double xLength, double xOffset, double yLength, double yOffset)
    {
        // The axes run from 0 to 100 and from 0 to 50; the pointer text test reads these ends back
        // at the corners of the plot area.
        auto* w = new RDataWindow(&view, &data.collection, nullptr, 0, 100, xLength, xOffset, 0, 50, yLength, yOffset,
                                  static_cast<QPaintDevice*>(nullptr));
        w->xVar = RVarIdentifier(0, RVarIdentifier::DataVar);
        w->yVar = RVarIdentifier(filtertest::BotDepthId, RVarIdentifier::MetaVar);
        view.setDataWin(w, 0);
        return w;
    }

    // Window 1 alone, window 2 with its overlay 3.
    void addWindowGroups()
    {
        addWindow(10, 2, 8, 2);
        // The inner addWindow() runs first and enters the parent as window 2, so the overlay built
        // on it becomes window 3.
        view.setDataWin(new RDataWindow(addWindow(10, 14, 8, 2), nullptr, true, 0, 0), 0);
    }

    SelectionWindow window;
    filtertest::Collection data;
    // Declared after the window and the collection it points to, so it is built after them and
    // destroyed before them.
    RView view;
    RMapWindow* map = nullptr;
    AppStatus::ID before;
};

std::vector<filtertest::StoredStation> threeStations()
{
    // Two stations of cruise C1 and one of C2, on a straight line inside the map. Their ids are 0,
    // 1 and 2, one less than the labels.
    return {station("C1", "1", 0, 20), station("C1", "2", 5, 25), station("C2", "3", 10, 30)};
}

// The two nodes are the positions of the first and the last of threeStations().
const QByteArray sectionFile(">Along\n0 0.08 2 0 17\n0 20\n10 30\nStation Depths\n");

} // namespace

TEST(RViewSelection, CurrentChangedKeepsTheDockWindowsInStep)
{
    SelectionView v(threeStations());
    // With 20 samples, 19 is the last valid index and 1000 lies beyond the station, while station
    // 0 keeps its single sample.
    v.data.storage->stored[2].sampleCount = 20;
    v.setValid({0, 2});
    // The calls common to each change of station; "show" or "stale 0" goes in front, depending on
    // whether a station was current before.
    const QStringList changed = {"fill 0", "stale 2", "stale 1", "fill 2", "fill 1", "picks"};
    // The rows run in order on one view, each starting from the station and sample the row before
    // left behind. Moving or removing a row changes what the following ones expect: the docks are
    // refilled when the filter drops the station, but not again in the next row.
    const struct
    {
        const char* what;
        QVector<int> valid;
        int station, sample;
        bool force;
        int current, currentSample;
        QStringList calls;
    } steps[] = {
        {"a first station shows the docks", {0, 2}, 2, 5, false, 2, 5, QStringList {"show"} + changed},
        {"a sample beyond the station keeps the current one", {0, 2}, -1, 1000, false, 2, 5, {"picks"}},
        {"another sample refills its docks", {0, 2}, 2, 19, false, 2, 19, {"fill 2", "fill 1", "picks"}},
        {"a negative sample keeps the current one", {0, 2}, 2, -1, false, 2, 19, {"picks"}},
        {"forced, the station is read again", {0, 2}, 2, -1, true, 2, 19, QStringList {"stale 0"} + changed},
        {"the filter dropped the station", {0}, -1, -1, false, -1, -1,
         {"clear 0", "clear 1", "clear 2", "hide", "fill 2", "fill 1", "picks"}},
        {"nothing current stays so", {0}, -1, -1, false, -1, -1, {"clear 0", "clear 1", "clear 2", "hide", "picks"}},
        {"other negative ids change nothing", {0}, -5, 3, false, -1, -1, {"picks"}},
        {"a station of one sample limits the sample", {0}, 0, -1, false, 0, 0, QStringList {"show"} + changed},
    };
    for (const auto& s : steps) {
        v.setValid(s.valid);
        // Cleared for each row so that the comparison below covers the calls of a single
        // currentChanged().
        v.window.calls.clear();
        v.view.currentChanged(s.station, s.sample, s.force);
        EXPECT_EQ(v.view.currentStation, s.current) << s.what;
        EXPECT_EQ(v.view.currentSample, s.currentSample) << s.what;
        EXPECT_EQ(v.window.calls, s.calls) << s.what;
        // With no current station there is none in the collection to compare with.
        if (s.current >= 0) {
            EXPECT_EQ(v.data.collection.station()->stationID(), s.current) << s.what;
        }
    }
}

TEST(RViewSelection, PickListChangesRecordTheirStepOnlyWhenTheListChanged)
{
    SelectionView v(threeStations());
    v.setValid({0, 1, 2});
    // Gives station 1 a known pixel position, (300, 300). The click at (320, 280) lies off to one
    // side of it, and the label alignment is worked out from that offset.
    v.map->validStations.px[1] = 300;
    v.map->validStations.py[1] = 300;
    v.view.currentChanged(1, -1, false);
    // The alignment that picking by command uses; picking by click takes its own from the click
    // position.
    v.view.currentAlign = RTextAlign::RightBottom;
    const QPoint click(320, 280);
    // The rows build on each other: a repeated pick or a removal from an empty list returns false
    // and records nothing. Station id 1 appears as ID=2 in the memos.
    const struct
    {
        const char* what;
        int command; // 0: picking by click
        bool changed;
        QList<int> picks;
        const char* memo;
    } steps[] = {
        {"nothing to remove", 222, false, {}, nullptr},
        {"nothing to remove at all", 223, false, {}, nullptr},
        {"picked by click", 0, true, {1}, "Add Station (ID=2) to Pick List"},
        {"picked again by click", 0, false, {1}, nullptr},
        {"picked again by command", 221, false, {1}, nullptr},
        {"removed", 222, true, {}, "Remove Station (ID=2) from Pick List"},
        {"picked by command", 221, true, {1}, "Add Station (ID=2) to Pick List"},
        {"all removed", 223, true, {}, "Remove All Stations from Pick List"},
        {"another command", 224, false, {}, nullptr},
    };
    QStringList memos;
    for (const auto& s : steps) {
        const bool changed = s.command == 0 ? v.view.addCurrentStationToPickList(click) : v.view.editPickList(s.command);
        EXPECT_EQ(changed, s.changed) << s.what;
        EXPECT_EQ(v.map->pickedStations.stationIds, s.picks) << s.what;
        if (s.memo)
            memos << s.memo;
        // The whole undo list is compared each time, so a step too many is noticed as well as a
        // missing one.
        EXPECT_EQ(v.view.undoMemos(), memos) << s.what;
        if (s.changed && !s.picks.isEmpty()) {
            const RTextAlign::TA expected = s.command == 0 ? v.map->validStations.textAlignFromStatID(1, click)
                                                           : RTextAlign::RightBottom;
            EXPECT_EQ(v.map->pickedStations.textAligns.at(0).alignment(), expected) << s.what;
        }
    }
    // Makes sure that the two expected alignments differ; if they were equal, the check in the
    // loop could not tell a click from a command.
    EXPECT_NE(v.map->validStations.textAlignFromStatID(1, click), RTextAlign::RightBottom);

    // Without a current station nothing is picked.
    v.setValid({});
    // With no valid station left, this call clears the current one, and both ways of picking then
    // have to refuse.
    v.view.currentChanged(-1, -1, false);
    EXPECT_FALSE(v.view.addCurrentStationToPickList(click));
    EXPECT_FALSE(v.view.editPickList(221));
}

TEST(RViewSelection, StationFilterResultStoresThePageAndRedrawsOnlyAfterAChange)
{
    // The result packs two values: the tens are the page and the last digit tells whether the
    // filter changed. So 31 is page 3 with a change, 30 the same page without, and 1 is page 0
    // with a change.
    const struct
    {
        int result, page;
        bool changed;
    } cases[] = {{31, 3, true}, {30, 3, false}, {1, 0, true}, {50, 5, false}};
    for (const auto& c : cases) {
        SelectionView v(threeStations());
        v.view.paint(-1, true);
        int stationRedraws = 0;
        // Connected after the first paint, so the message of that paint is not counted.
        QObject::connect(v.map, &RMapWindow::infoMsg, [&stationRedraws](const QString&) { ++stationRedraws; });
        // A marker that differs from both requests a repaint makes, (-1, true) and (-1, false);
        // finding it unchanged proves that no paint was requested.
        v.view.lastPaintRequest = qMakePair(int(QEL::missINT32), false);
        v.view.finishSetStationFilterSettings(c.result);
        EXPECT_EQ(v.storedPage(), c.page) << c.result;
        EXPECT_EQ(v.view.undoMemos(), c.changed ? QStringList {"Edit Station Filter"} : QStringList()) << c.result;
        // The valid stations are selected anew only after a change.
        EXPECT_EQ(stationRedraws, c.changed ? 1 : 0) << c.result;
        EXPECT_EQ(v.view.lastPaintRequest,
                  c.changed ? qMakePair(-1, true) : qMakePair(int(QEL::missINT32), false))
            << c.result;
    }
}

TEST(RViewSelection, StationFilterDialogAnswersLaterThroughTheSlot)
{
    // The page is remembered even after a cancel, while the edit itself is dropped: the third case
    // stores page 2 but stays not inverted. In batch mode the dialog is not answered at all, so
    // the stored page 4 remains.
    const struct
    {
        const char* what;
        bool batch;
        std::function<bool(DlgStationFilter&)> answer;
        int page;
        bool inverting;
        QStringList memos;
    } cases[] = {
        {"inverted on the meta data page", false,
         [](DlgStationFilter& d) {
             d.findChild<QCheckBox*>("invertCheckBox")->setChecked(true);
             d.setCurrentPage(DlgStationFilter::MetaDataPage);
             return true;
         },
         3, true, {"Edit Station Filter"}},
        {"accepted unchanged", false, [](DlgStationFilter&) { return true; }, 4, false, {}},
        {"cancelled after an edit", false,
         [](DlgStationFilter& d) {
             d.findChild<QCheckBox*>("invertCheckBox")->setChecked(true);
             d.setCurrentPage(DlgStationFilter::DomainPage);
             return false;
         },
         2, false, {}},
        {"batch runs cancel", true, [](DlgStationFilter&) { return true; }, 4, false, {}},
    };
    for (const auto& c : cases) {
        SelectionView v(threeStations());
        {
            // The inner scope closes these settings before the view opens the same file to find
            // its start page.
            RConfig settings(v.data.collection.settingsFilePath(), nullptr, QStringLiteral("Recent"));
            settings.setEntry(QStringLiteral("StatSelCriteria_Page"), 4);
        }
        v.window.batch = c.batch;
        v.window.filterAnswer = c.answer;
        v.view.setStationFilterSettings();
        // Shown without waiting: nothing is answered yet.
        EXPECT_TRUE(v.window.asked.isEmpty()) << c.what;
        EXPECT_EQ(v.storedPage(), 4) << c.what;
        // The answer arrives here; the checks above it hold only because no events were processed
        // in between.
        v.settle();
        EXPECT_EQ(v.window.asked, c.batch ? QStringList() : QStringList {"DlgStationFilter"}) << c.what;
        if (!c.batch) {
            EXPECT_EQ(v.window.openedOnPage, 4) << c.what;
        }
        EXPECT_EQ(v.storedPage(), c.page) << c.what;
        EXPECT_EQ(v.view.stationFilter->isInverting, c.inverting) << c.what;
        EXPECT_EQ(v.view.undoMemos(), c.memos) << c.what;
    }
}

TEST(RViewSelection, StationFilterChangeSelectsTheStationsAnewAndUndoes)
{
    SelectionView v(threeStations());
    // Gives the canvas the size the map expects, so that paint() has a surface to draw on and the
    // valid stations get selected.
    v.window.canvasWidget.resizeCanvas(v.map->effCanvasWidth, v.map->effCanvasHeight);
    v.view.paint(-1, true);
    ASSERT_EQ(v.view.validStatCount(), 3);
    v.window.filterAnswer = [](DlgStationFilter& d) {
        // Cruise C1 has two of the three stations, hence the count of 2 below.
        d.findChild<QComboBox*>("cruiseLabel")->setEditText("C1");
        // Clicks the real button, so that the dialog runs its own acceptance code and does not
        // just report true.
        d.findChild<QPushButton*>("buttonOk")->click();
        return true;
    };
    v.view.setStationFilterSettings();
    v.settle();
    EXPECT_EQ(v.view.undoMemos(), QStringList {"Edit Station Filter"});
    EXPECT_TRUE(v.view.modified);
    // Selected anew and repainted before the answer returned.
    EXPECT_EQ(v.view.validStatCount(), 2);
    EXPECT_EQ(v.view.lastPaintRequest, qMakePair(-1, true));
    v.view.undo(1);
    // The undo brings the filter back, but the stations are counted after a new paint has selected
    // them.
    v.view.paint(-1, true);
    EXPECT_EQ(v.view.validStatCount(), 3);

    // Cancel after a look at a cruise records nothing and only takes the highlight away.
    SelectionView w(threeStations());
    w.window.canvasWidget.resizeCanvas(w.map->effCanvasWidth, w.map->effCanvasHeight);
    w.view.paint(-1, true);
    // Taken before the dialog highlights anything; the final comparison with it shows that no
    // trace of the highlight stays on the canvas.
    const QImage shown = w.window.canvasWidget.displayPixmap()->toImage();
    w.view.lastPaintRequest = qMakePair(int(QEL::missINT32), false);
    w.window.filterAnswer = [](DlgStationFilter& d) {
        d.cruiseChange("C2");
        d.findChild<QPushButton*>("buttonCancel")->click();
        return false;
    };
    w.view.setStationFilterSettings();
    w.settle();
    EXPECT_TRUE(w.view.undoMemos().isEmpty());
    // The second value is false here and true after a changed filter: a redraw that does not
    // select the stations anew.
    EXPECT_EQ(w.view.lastPaintRequest, qMakePair(-1, false));
    w.window.canvasWidget.endPainting();
    EXPECT_EQ(w.window.canvasWidget.displayPixmap()->toImage(), shown);
}

TEST(RViewSelection, StationFilterDialogLivesWithItsView)
{
    // The dialog is a top-level widget, so it can be counted without access to the view's own
    // pointer to it.
    const auto dialogs = [] {
        int n = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            n += qobject_cast<DlgStationFilter*>(widget) ? 1 : 0;
        return n;
    };
    {
        // A second command raises the open dialog.
        SelectionView v(threeStations());
        v.view.setStationFilterSettings();
        v.view.setStationFilterSettings();
        EXPECT_EQ(dialogs(), 1);
        v.settle();
        EXPECT_EQ(v.window.asked, QStringList {"DlgStationFilter"});
        EXPECT_EQ(dialogs(), 0);
    }
    {
        // An undo while it is open: OK without edits keeps the filter the undo brought.
        SelectionView v(threeStations());
        // The filter is changed before the step is recorded, so undo(1) returns to the state
        // before it, not inverted.
        v.view.stationFilter->isInverting = true;
        v.view.addUndoStep("Edit Station Filter");
        v.window.filterAnswer = [&v](DlgStationFilter&) {
            v.view.undo(1);
            return true;
        };
        v.view.setStationFilterSettings();
        v.settle();
        EXPECT_FALSE(v.view.stationFilter->isInverting);
        EXPECT_TRUE(v.view.undoMemos().isEmpty());
    }
    for (bool zooming : {false, true}) {
        // The view goes while the dialog waits for its answer, or while its zoom tool runs: the
        // dialog closes without its result and the tool ends unreported.
        SelectionView v(threeStations());
        // A second view, apart from v.view, so that the test can destroy it at a chosen moment
        // while the window and the collection live on.
        auto view = std::make_unique<RView>(&v.window, &v.data.collection);
        // Set before installTestMap(), which asks the view's canvas for the paint device of the
        // map window.
        view->canvasWidget = &v.window.canvasWidget;
        installTestMap(*view, v.data.collection);
        // Corners for the zoom tool that must stay unused: with the view gone, requests is
        // expected to be 0.
        v.window.tools.points = {{0, 40}, {20, 20}};
        v.window.filterAnswer = [&view](DlgStationFilter& d) {
            d.findChild<QPushButton*>("zoomDomain")->click();
            EXPECT_TRUE(*AppStatus::instance() == AppStatus::ID(AppStatus::Zooming));
            // Destroys the view from inside its own dialog's answer; after this line the function
            // must not touch the dialog d any more.
            view.reset();
            return true;
        };
        view->setStationFilterSettings();
        EXPECT_EQ(dialogs(), 1) << zooming;
        // Without zooming, the view goes before any event is processed. Its dialog is then never
        // answered, which is why asked stays empty in that case.
        if (!zooming)
            view.reset();
        v.settle();
        EXPECT_EQ(view, nullptr);
        EXPECT_EQ(dialogs(), 0) << zooming;
        EXPECT_EQ(v.window.tools.requests, 0) << zooming;
        EXPECT_TRUE(*AppStatus::instance() == AppStatus::ID(AppStatus::Ready)) << zooming;
        EXPECT_EQ(v.window.asked, zooming ? QStringList {"DlgStationFilter"} : QStringList()) << zooming;
    }
}

// A damaged section file with a node far off the globe: loaded and drawn with its stations, the
// distances along it finite, rather than walked a degree of latitude at a time for hours.
TEST(RViewSelection, ASectionReachingFarOffTheGlobeIsLoadedAndDrawn)
{
    SelectionView v(threeStations());
    v.setValid({0, 1, 2});
    v.window.chosenPath = v.write("far.sec", ">Far\n0 1 2\n1 1e12\n-1 15\n");
    v.view.setSection(293);
    RSection& section = v.map->section;
    // Loading sets defined; implemented is tested after the paint, since it is the drawing that
    // assigns stations to the section.
    ASSERT_TRUE(section.defined);
    v.view.paint(-1, true);
    ASSERT_TRUE(section.implemented);
    ASSERT_FALSE(section.stationIndexes.isEmpty());
    for (double distance : qAsConst(section.coordinateValues))
        EXPECT_TRUE(std::isfinite(distance));
    EXPECT_TRUE(std::isfinite(section.coordMax));
}

TEST(RViewSelection, SectionCommands)
{
    SelectionView v(threeStations());
    // The reference stays valid through the test because the commands below change the map's
    // section in place.
    RSection& section = v.map->section;
    v.view.filePath = v.data.dir.filePath("views/Atlantic.xview");
    // Reports whether a full repaint was requested since the last call and then puts the marker
    // back. Because it resets what it reads, it has to follow each command whose request should
    // not count for a later one.
    const auto paintRequested = [&v]() {
        const bool requested = v.view.lastPaintRequest == qMakePair(-1, true);
        v.view.lastPaintRequest = qMakePair(int(QEL::missINT32), false);
        return requested;
    };

    // Commands that need a section do nothing without one.
    for (int command : {291, 294, 295}) {
        // 291 removes the section, 293 loads one, 294 edits the properties and 295 saves; loading
        // alone works without a section.
        v.view.setSection(command);
        EXPECT_FALSE(paintRequested()) << command;
    }
    EXPECT_TRUE(v.window.asked.isEmpty());

    // Loading: the dialog starts in the view's folder under the view's name; cancelled, or a
    // file that is not there, does nothing.
    v.view.setSection(293);
    // Built from the view's file: its folder and base name, with Atlantic.xview turned into
    // Atlantic.sec.
    const QString start = v.data.dir.filePath("views/Atlantic.sec");
    EXPECT_EQ(v.window.asked,
              QStringList {"file: Open Section... | 0 | Section Files (*.sec) | " + start});
    v.window.chosenPath = v.data.dir.filePath("missing.sec");
    v.view.setSection(293);
    EXPECT_FALSE(paintRequested());
    EXPECT_FALSE(section.defined);

    v.window.chosenPath = v.write("along.sec", sectionFile);
    v.view.setSection(293);
    EXPECT_TRUE(section.defined);
    EXPECT_EQ(section.name, "Along");
    EXPECT_TRUE(paintRequested());
    EXPECT_EQ(v.view.undoMemos(), QStringList {"Manage Section"});

    // A file that cannot be read puts the previous section back: a redraw without a step.
    v.window.chosenPath = v.write("broken.sec", ">Broken\nnot a header\n");
    // Returning to the old section still asks for a redraw, so the number of paint requests and
    // the number of undo steps differ here.
    v.view.setSection(293);
    EXPECT_EQ(section.name, "Along");
    EXPECT_TRUE(paintRequested());
    EXPECT_EQ(v.view.undoMemos(), QStringList {"Manage Section"});

    // Properties: a step only when accepted.
    v.window.acceptProperties = false;
    v.view.setSection(294);
    // The scripted dialog had already typed "Edited" before it was cancelled, so the old name
    // shows that nothing was taken over.
    EXPECT_EQ(section.name, "Along");
    EXPECT_FALSE(paintRequested());
    v.window.acceptProperties = true;
    v.view.setSection(294);
    EXPECT_EQ(section.name, "Edited");
    EXPECT_TRUE(paintRequested());
    EXPECT_EQ(v.view.undoMemos().size(), 2);

    // Saving through the section's own dialog, starting at its file.
    v.window.asked.clear();
    const QString saved = v.data.dir.filePath("saved.sec");
    v.window.chosenPath = saved;
    v.view.setSection(295);
    // Field 0 of the logged question is its caption; the log was emptied above, so index 0 is the
    // save dialog.
    EXPECT_EQ(v.window.asked.value(0).section(" | ", 0, 0), "file: Save Section...");
    EXPECT_TRUE(fileBytes(saved).startsWith(">Edited\n"));
    EXPECT_EQ(section.storedFilePath, saved);

    // Removing.
    v.view.setSection(291);
    EXPECT_FALSE(section.defined);
    EXPECT_TRUE(paintRequested());
    EXPECT_EQ(v.view.undoMemos().last(), "Manage Section");
    // Loading, the accepted properties and the removal make three steps; saving and the failed
    // load add none.
    EXPECT_EQ(v.view.undoMemos().size(), 3);
}

TEST(RViewSelection, SectionNameLeadsNoFileDialogOutOfTheViewFolder)
{
    SelectionView v(threeStations());
    v.view.filePath = v.data.dir.filePath("views/Atlantic.xview");
    // The section's name can enter the suggested file name, so it is given parent folder steps
    // here. The file dialog is cancelled, because no path is chosen, and just its start path
    // matters.
    v.map->section.name = "../../etc/passwd";
    v.view.setSection(293);
    ASSERT_EQ(v.window.asked.size(), 1);
    // From field 3 to the end, so a path that itself contained the separator would stay whole.
    const QString start = v.window.asked.first().section(" | ", 3);
    EXPECT_TRUE(start.startsWith(v.data.dir.filePath("views/"))) << start.toStdString();
    EXPECT_FALSE(start.contains("/../")) << start.toStdString();
}

TEST(RViewSelection, SectionFromPropertiesAndCanvasPixels)
{
    SelectionView v(threeStations());
    RSection& section = v.map->section;
    // project() converts its arguments in place; the lambda takes them by value, so the caller's
    // degrees are left alone.
    const auto pixelOf = [&v](double lon, double lat) {
        v.view.geoMap->project(lon, lat);
        return v.map->pixelPoint(lon, lat);
    };
    const QPoint a = pixelOf(0, 20), b = pixelOf(10, 30);
    const QList<int> xs {a.x(), b.x()}, ys {a.y(), b.y()};
    EXPECT_TRUE(v.view.setSection("Pixels", 1, "Station Depths", 4, 500, &xs, &ys));
    EXPECT_TRUE(section.defined);
    EXPECT_TRUE(section.storedFilePath.isEmpty());
    EXPECT_EQ(section.name, "Pixels");
    EXPECT_EQ(section.coordinateKind, 1);
    EXPECT_EQ(section.bathymetryColor, 4);
    // The width goes in as 500 and is stored as 0.2, and the 250 further down gives 0.1, so on
    // this map the factor is 1/2500.
    EXPECT_DOUBLE_EQ(section.width, 0.2);
    const QList<QPointF> nodes = section.getSpineNodes();
    ASSERT_EQ(nodes.size(), 2);
    // Within a pixel (about 0.1 degree here).
    EXPECT_NEAR(nodes[0].x(), 0, 0.2);
    EXPECT_NEAR(nodes[0].y(), 20, 0.2);
    EXPECT_NEAR(nodes[1].x(), 10, 0.2);
    EXPECT_NEAR(nodes[1].y(), 30, 0.2);
    // Unlike the numbered commands, this overload leaves recording an undo step to its caller, but
    // it does request the repaint.
    EXPECT_TRUE(v.view.undoMemos().isEmpty());
    EXPECT_EQ(v.view.lastPaintRequest, qMakePair(-1, true));

    // Without both lists only the properties change.
    EXPECT_TRUE(v.view.setSection("Renamed", 0, "Station Depths", 4, 250, &xs, nullptr));
    EXPECT_EQ(section.name, "Renamed");
    EXPECT_DOUBLE_EQ(section.width, 0.1);
    // Compared exactly: with one list missing, the nodes are not computed again from pixels but
    // left as they were.
    EXPECT_EQ(section.getSpineNodes(), nodes);

    // Takes the map window away, so neither section nor v.map may be used after this line.
    v.view.deleteWindows(0);
    EXPECT_FALSE(v.view.setSection("None", 0, "Station Depths", 4, 250, &xs, &ys));
}

TEST(RViewSelection, GazetteerOnlyWithItems)
{
    SelectionView v(threeStations());
    const QString good = v.write("names.gzt", "Names\nName;Type;Count;Lon;Lat;Feature;\n(units)\nCape;cape;1;10;30\n");
    // Has a header and units but no entry, which has to count as no gazetteer.
    const QString empty = v.write("empty.gzt", "Feature;\n(units)\n");
    v.view.setGazetteer(good);
    auto* names = dynamic_cast<RGazetteer*>(v.view.gazetteer);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->size(), 1);
    // No attributes were set, so symbol, color and size are those that setGazetteer() gives a
    // newly loaded gazetteer.
    EXPECT_EQ(names->symbolType, stSquare);
    EXPECT_EQ(names->color, 6);
    EXPECT_DOUBLE_EQ(names->symbolSize, 0.9);
    EXPECT_EQ(names->mapWindow, v.map);
    for (const QString& file : {empty, v.data.dir.filePath("missing.gzt"), QString()}) {
        // Loaded again in each round, so that the null pointer afterwards comes from the bad file
        // and not from the round before. The earlier pointer names is not used after this.
        v.view.setGazetteer(good);
        v.view.setGazetteer(file);
        EXPECT_EQ(v.view.gazetteer, nullptr) << file.toStdString();
    }
}

TEST(RViewSelection, SampleFilterCounts)
{
    SelectionView v(threeStations());
    QBitArray flags(QELSampleFilter::flagBitCount, true);
    // The index is the character code of the flag; with one flag excluded the filter no longer
    // accepts everything.
    flags.clearBit('4');
    const struct
    {
        std::function<void(QELSampleFilter&)> set;
    } windows[] = {
        {[](QELSampleFilter&) {}},
        {[&flags](QELSampleFilter& f) { f.setQualityFilter(1, flags); }},
        {[](QELSampleFilter& f) { f.setRangeFilter(0, 1.0, 2.0); }},
        {[](QELSampleFilter& f) { f.setWildCardFilter(2, {"A*"}); }},
        {[&flags](QELSampleFilter& f) {
             f.setQualityFilter(0, flags);
             f.setRangeFilter(0, 1.0, 2.0);
         }},
    };
    for (const auto& w : windows)
        w.set(v.addWindow(5, 2, 5, 2)->sampleFilter);
    // The second and the fifth window have a quality filter. The third and the fifth have a range
    // filter, and the wildcard filter of the fourth counts with them, which makes 3.
    EXPECT_EQ(v.view.qfFilterCount(), 2);
    EXPECT_EQ(v.view.rangeFilterCount(), 3);
}

TEST(RViewSelection, PointerTextByWindowAndStatus)
{
    SelectionView v(threeStations());
    v.addWindowGroups();
    RDataWindow *w1 = v.view.dataWindow(1), *w2 = v.view.dataWindow(2);
    // Built on the geographic map instead of number ranges, so its positions are expected in
    // degrees like those of the map.
    auto* w4 = new RDataWindow(&v.view, &v.data.collection, nullptr, v.view.geoMap, 10, 2, 8, 12,
                               static_cast<QPaintDevice*>(nullptr));
    v.view.setDataWin(w4, 0);
    for (RDataWindow* w : {w1, w2, w4}) {
        // Nothing is painted here, so the state that the text depends on is set by hand. The
        // overlay, window 3, is left out on purpose and shows its header alone.
        w->drawn = true;
        w->field.pointCount = 1;
    }
    // The page at 1010 / 30 pixels per cm across and 808 / 24 down, from pixel (0, 800).
    v.view.cnvsWin->setViewport(0, 30, 30, 0, 0, 24, 24, 0);
    // In cm this is 337 * 30 / 1010 = 10.01 across and (800 - 632) * 24 / 808 = 4.99 up from the
    // bottom.
    const QPoint page(337, 632);
    // The corners of the plot areas are the ends of the axes.
    const QPoint w1Corner(w1->right, w1->top);
    const QPoint w2Corner(w2->left, w2->top);
    const QPoint mapCorner(v.map->left, v.map->bottom);
    const QPoint w4Corner(w4->right, w4->top);
    const QList<GOIdentifier> none;
    const QList<GOIdentifier> one {GOIdentifier(2, 0, 0)};
    // The first number is the window, with 0 shown as M, and the second is a zero-based index
    // shown from 1: (0, 0, 0) becomes M.1 and (2, 2, 1) becomes 2.3.
    const QList<GOIdentifier> two {GOIdentifier(0, 0, 0), GOIdentifier(2, 2, 1)};
    const QString deg = QString::fromUtf8("\u00b0");

    // Layout mode gives page cm for any window, even one not yet drawn, and leaves out the
    // objects. An unknown id has no header but still names its objects, and while working or
    // zooming the text is empty.
    const struct
    {
        const char* what;
        AppStatus::ID status;
        int id;
        QPoint pos;
        QList<GOIdentifier> objects;
        QString text;
    } cases[] = {
        {"canvas in cm", AppStatus::Ready, -1, page, none, "Canvas:  10.01 / 4.99"},
        {"map", AppStatus::Ready, 0, mapCorner, none, "Map:  20" + deg + "W / 10" + deg + "N"},
        {"map, one pixel in", AppStatus::Ready, 0, mapCorner + QPoint(1, 0), none,
         "Map:  19.9" + deg + "W / 10" + deg + "N"},
        {"map in layout mode", AppStatus::LayoutMode, 0, page, none, "Map:  10.01 / 4.99"},
        {"data window", AppStatus::Ready, 1, w1Corner, none, "Window 1:  100.00 / 50"},
        {"overlay not yet drawn", AppStatus::Ready, 3, w2Corner, none, "Window 3 on Window 2:"},
        {"parent of an overlay", AppStatus::Ready, 2, w2Corner, none, "Window 2:  0.00 / 50"},
        {"layout mode before drawing", AppStatus::LayoutMode, 3, page, none, "Window 3 on Window 2:  10.01 / 4.99"},
        {"window on the map", AppStatus::Ready, 4, w4Corner, none, "Window 4:  40" + deg + "E / 50" + deg + "N"},
        {"one object", AppStatus::Ready, 2, w2Corner, one, "Window 2:  0.00 / 50 - Object: 2.1"},
        {"two objects", AppStatus::Ready, -1, page, two, "Canvas:  10.01 / 4.99 - Objects: M.1, 2.3"},
        {"no objects in layout mode", AppStatus::LayoutMode, -1, page, two, "Canvas:  10.01 / 4.99"},
        {"another id", AppStatus::Ready, 9, page, one, " - Object: 2.1"},
        {"working", AppStatus::Working, -1, page, one, ""},
        {"zooming", AppStatus::Zooming, 1, w1Corner, none, ""},
    };
    for (const auto& c : cases) {
        // The text depends on the global status, so it is set for each case; the fixture's
        // destructor puts the former one back.
        AppStatus::instance()->setAppStatus(c.status);
        EXPECT_EQ(v.view.msePosInfo(c.pos, c.id, c.objects), c.text) << c.what;
    }

    // A window without points shows its header only.
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    w1->field.pointCount = 0;
    EXPECT_EQ(v.view.msePosInfo(w1Corner, 1, none), "Window 1:");
    // An undrawn map-based window keeps the two blanks after its header, whereas a window without
    // points ends at the colon.
    w4->drawn = false;
    EXPECT_EQ(v.view.msePosInfo(w4Corner, 4, none), "Window 4:  ");
}

TEST(RViewSelection, NearestSampleAmongTheGroup)
{
    SelectionView v(threeStations());
    v.addWindowGroups();
    RDataWindow *w1 = v.view.dataWindow(1), *w2 = v.view.dataWindow(2), *w3 = v.view.dataWindow(3);
    // Replaces the drawn points of a window. The two coordinate lists are filled together, since a
    // point is the pair at the same index.
    const auto place = [](RDataWindow* w, QVector<QPoint> points) {
        w->dataPointSet.px.clear();
        w->dataPointSet.py.clear();
        for (const QPoint& p : points) {
            w->dataPointSet.px.append(qint16(p.x()));
            w->dataPointSet.py.append(qint16(p.y()));
        }
    };
    place(w1, {{100, 100}});
    place(w2, {{500, 500}, {520, 500}});
    place(w3, {{506, 500}});
    // Ids 2 and 3 search the same group. At (519, 500) window 2 has a point 1 pixel away against
    // 13 for window 3; at (502, 500) it is 2 against 4. At (503, 500) both are 3 away and the
    // earlier window wins. An id without a window gives -1.
    const struct
    {
        QPoint pos;
        int id, nearest;
    } cases[] = {
        {{506, 500}, 2, 3}, {{506, 500}, 3, 3}, {{519, 500}, 2, 2}, {{502, 500}, 3, 2},
        // Equally near: the first of the group.
        {{503, 500}, 3, 2}, {{100, 100}, 1, 1}, {{0, 0}, 7, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(v.view.dataWinIdWithNearestSample(c.id, c.pos), c.nearest) << c.pos.x() << " " << c.id;
    // A member without points is passed over; the nearest point is then the one of window 2, 6
    // pixels away.
    place(w3, {});
    EXPECT_EQ(v.view.dataWinIdWithNearestSample(3, QPoint(506, 500)), 2);
    // Other ids choose nothing.
    v.view.selectSample(QPoint(100, 100), false, 0);
    v.view.selectSample(QPoint(100, 100), false, 8);
}
