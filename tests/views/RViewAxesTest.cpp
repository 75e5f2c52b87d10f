/*
 * Tests how a view changes axis variables, axis ranges and the map domain, and what it enters in
 * the undo history. The tests build on AxesView, where window 0 is the map and data windows count
 * from 1 in the order they are added; the tests for the collection settings and for NetCDF make
 * their own view. A test calls a method of the view, then reads back the ranges, the return value
 * and the undo memos. Dialogs opened on the way are answered by AxesWindow from fields that must
 * be set before the call.
 */
#include "views/RView.h"

#include "FakeNetCdfReader.h"
#include "collection/PNetCdfCollection.h"
#include "collection/QELCollectionInfo.h"
#include "collection/RCollectionInventory.h"
#include "collops/RStationFilter.h"
#include "derived/RIsoVariable.h"
#include "dialogs/variables/DlgIdentifyVar.h"
#include "datawindows/FakeLoaded.h"
#include "dialogs/views/DlgSelectAxisVar.h"
#include "maps/MapWindowFixture.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/Formatting.h"
#include "util/RConfig.h"
#include "views/MapViewSetup.h"
#include "views/ViewDocTestCollection.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using filtertest::StoredStation;
using Scope = RDataWindow::WindowScope;

// The kind is part of the identifier: the surface test below expects the same sort of integer key
// with the kind IsoVar.
RVarIdentifier dataVar(int id)
{
    return RVarIdentifier(id, RVarIdentifier::DataVar);
}

// Answers the axis-variable list and the identification as told and records what they offered.
class AxesWindow : public maptest::MapTestWindow
{
public:
    // Sets the widgets and clicks the dialog's own button, so that the dialog's handling of OK or
    // Cancel runs as it would for a user. Dialogs of other types go to the base class.
    bool answerDialog(RScriptedDialog& dialog) override
    {
        if (auto* select = dynamic_cast<DlgSelectAxisVar*>(&dialog)) {
            // Drops the first character, the mnemonic mark: "&X-Axis Variable: Window 1" is
            // recorded as "X-Axis Variable: Window 1".
            asked << select->findChild<QLabel*>("txtLabel")->text().mid(QStringLiteral("&").size());
            auto* list = select->findChild<QListWidget*>("listWidget");
            auto* reverse = select->findChild<QCheckBox*>("cbReverse_2");
            offered.clear();
            for (int i = 0; i < list->count(); ++i)
                offered << list->item(i)->text();
            // The preselected row and the check mark are read before the answer is set, or they
            // would just give back the answer.
            rowIn = list->currentRow();
            reversedIn = reverse->isChecked();
            list->setCurrentRow(row);
            reverse->setChecked(reversed);
            select->findChild<QPushButton*>(accept ? "okButton" : "cancelButton")->click();
            return accept;
        }
        if (auto* identify = dynamic_cast<DlgIdentifyVar*>(&dialog)) {
            const QString label = identify->findChild<QLabel*>("txtLabel")->text();
            // Joins the title and the label without its prefix, as in "Identify Variable |
            // Oxygen".
            asked << identify->windowTitle() + " | " + label.mid(QStringLiteral("Identify: ").size());
            // Here the answer is a variable id, which rowIds() turns into a list row. An id that
            // is not listed gives -1, which leaves no row current.
            identify->findChild<QListWidget*>("listWidget")->setCurrentRow(identify->rowIds().indexOf(row));
            identify->findChild<QPushButton*>(accept ? "okButton" : "cancelButton")->click();
            return accept;
        }
        return MapTestWindow::answerDialog(dialog);
    }

    bool accept = true;
    // A list row for the axis dialog, but a variable id for the identification dialog.
    int row = 0;
    bool reversed = false;
    QStringList offered;
    // A list without a current row reports -1, so -2 tells that no axis dialog was answered.
    int rowIn = -2;
    bool reversedIn = false;
};

// A view with a plain map window (-20..40, 10..50 on a 20 x 16 cm box) and no data windows.
struct AxesView
{
    explicit AxesView(const std::vector<StoredStation>& stations = {})
        : data(stations), view(&window, &data.collection)
    {
        // The map goes in before the history is reset, so that the memo lists compared in the
        // tests hold what the tested calls entered and nothing from the set-up.
        installTestMap(view, data.collection);
        RMainWindowServices::install(&window);
        view.resetHistory(false);
    }
    // The services pointer is static and refers to a member. The destructor body runs before
    // members are destroyed, so the pointer is cleared while the window still exists.
    ~AxesView() { RMainWindowServices::install(nullptr); }

    // A data window with nothing pending over the box, showing the variables (missing Z: none).
    RDataWindow* add(Scope scope, int x, int y, int z, double xLength = 10, double xOffset = 2,
                     RGeographicMap* map = nullptr)
    {
        RDataWindow* w = view.appendDataWindow(map, scope, xLength, xOffset, 8, 2, x, false, y, false, z, false);
        // With all steps marked done, a step found pending later was caused by the call under
        // test.
        w->setDone(RDataWindow::EndOfSteps);
        return w;
    }

    // The view is declared last because it takes the addresses of the other two; it is therefore
    // also destroyed before them.
    AxesWindow window;
    filtertest::Collection data;
    RView view;
};

QList<double> xRange(const RWindow* w)
{
    double x0, x1, y0, y1;
    w->userDomain(x0, x1, y0, y1);
    return {x0, x1};
}

QList<double> yRange(const RWindow* w)
{
    double x0, x1, y0, y1;
    w->userDomain(x0, x1, y0, y1);
    return {y0, y1};
}

// The order is west, east, south, north, so at(1) is the eastern edge and at(2) the southern one.
QList<double> mapDomain(const RGeographicMap* map)
{
    double west, east, south, north;
    map->domain(west, east, south, north);
    return {west, east, south, north};
}

// The rectangle of projected coordinates spanning the pixel extents from the plot's lower left.
QRectF pixelRect(const RWindow* w, int width, int height)
{
    double x0, x1, y0, y1;
    w->viewportDomain(x0, x1, y0, y1, false);
    // Converts pixels to axis units: 4 pixels at 20 pixels per unit make 0.2 units. A scale can be
    // negative where pixels count against the axis, and the rectangle needs positive extents.
    return QRectF(x0, y0, width / std::fabs(w->xPixelsPerUnit), height / std::fabs(w->yPixelsPerUnit));
}

} // namespace

// The cases differ in the synchronise argument. With 1 the new range of a variable reaches other
// windows that show it, on whichever axis; with 0 it stays with the window and its overlay.
TEST(RViewAxes, ZoomReachesTheWindowsOfTheVariableOrOnlyTheGroup)
{
    const struct
    {
        int synchronise;
        QList<double> thirdY;
    } cases[] = {{1, {5, 15}}, {0, {0, 30}}};
    for (const auto& c : cases) {
        AxesView v;
        // Window 2 is the overlay of window 1; window 3 shows variable 1 on Y.
        RDataWindow* first = v.add(RDataWindow::SCATTER, 1, 0, QEL::missINT32);
        RDataWindow* overlay = v.add(RDataWindow::SCATTER, 1, 0, QEL::missINT32);
        overlay->windowType = RDataWindow::OverlayWindow;
        RDataWindow* third = v.add(RDataWindow::SCATTER, 2, 1, QEL::missINT32, 6, 13);
        first->setUserDomain(0, 30, 0, 100);
        overlay->setUserDomain(0, 30, 0, 100);
        third->setUserDomain(30, 40, 0, 30);

        // The rectangle starts at (5, 10) and is 10 by 40, so X becomes 5 to 15 and Y 10 to 50.
        // Variable 1 is X in window 1 and Y in window 3, whose Y therefore turns from 0..30 into
        // 5..15 when synchronised. Its X shows variable 2 and stays as it was.
        v.view.zoom(first, QRectF(5, 10, 10, 40), c.synchronise);
        EXPECT_EQ(xRange(first), QList<double>({5, 15})) << c.synchronise;
        EXPECT_EQ(yRange(first), QList<double>({10, 50})) << c.synchronise;
        EXPECT_EQ(xRange(overlay), QList<double>({5, 15})) << c.synchronise;
        EXPECT_EQ(yRange(third), c.thirdY) << c.synchronise;
        EXPECT_EQ(xRange(third), QList<double>({30, 40})) << c.synchronise;
        EXPECT_EQ(v.view.undoMemos(), QStringList({"Zoom Window 1"})) << c.synchronise;
    }
}

TEST(RViewAxes, ZoomIgnoresSmallUnplacedAndUnchangedRectangles)
{
    AxesView v;
    RDataWindow* w = v.add(RDataWindow::SCATTER, 1, 0, QEL::missINT32);
    w->setUserDomain(0, 30, 0, 100);
    double x0, x1, y0, y1;
    w->viewportDomain(x0, x1, y0, y1, false);
    // In order: too narrow, too low, a left edge of -1e10 that marks a rectangle never placed, and
    // the part already shown.
    const QRectF rects[] = {pixelRect(w, 3, 200), pixelRect(w, 200, 3), QRectF(-1e10, 10, 10, 10),
                            QRectF(x0, y0, x1 - x0, y1 - y0)};
    for (const QRectF& rect : rects) {
        v.view.zoom(w, rect, 1);
        // A null window must be accepted and ignored as well.
        v.view.zoom(nullptr, rect, 1);
    }
    EXPECT_EQ(xRange(w), QList<double>({0, 30}));
    EXPECT_TRUE(v.view.undoMemos().isEmpty());
    // A rectangle of 4 pixels is taken.
    v.view.zoom(w, pixelRect(w, 4, 200), 1);
    EXPECT_EQ(v.view.undoMemos(), QStringList({"Zoom Window 1"}));
}

TEST(RViewAxes, ZZoomSetsTheColourRange)
{
    AxesView v;
    RDataWindow* first = v.add(RDataWindow::SCATTER, 1, 0, 2);
    RDataWindow* second = v.add(RDataWindow::SCATTER, 1, 0, 2, 6, 13);
    // The Z range travels in the rectangle's y and height; x and width are 0 here. A start of
    // -1e10 is ignored, and so is a zoom on the map window.
    v.view.zZoom(second, QRectF(0, -1e10, 0, 10), 0);
    v.view.zZoom(v.view.mapWin, QRectF(0, 5, 0, 10), 0);
    EXPECT_TRUE(v.view.undoMemos().isEmpty());

    // From 5 with a height of 10 gives 5 to 15. Without synchronising, window 1 keeps its colour
    // range although it shows the same Z variable.
    v.view.zZoom(second, QRectF(0, 5, 0, 10), 0);
    EXPECT_EQ(second->colorScale.zMin, 5);
    EXPECT_EQ(second->colorScale.zMax, 15);
    EXPECT_NE(first->colorScale.zMin, 5);
    EXPECT_EQ(v.view.undoMemos(), QStringList({"Z-Zoom Window 2"}));
    // Synchronised, the range 1 to 3 reaches window 1 too.
    v.view.zZoom(second, QRectF(0, 1, 0, 2), 1);
    EXPECT_EQ(first->colorScale.zMin, 1);
    EXPECT_EQ(first->colorScale.zMax, 3);
}

TEST(RViewAxes, FullRangesUniteTheWindowsOfAVariable)
{
    AxesView v;
    // With no data windows there is nothing to set, so the call returns 0 and leaves no memo.
    EXPECT_EQ(v.view.setFullRanges(-1), 0);
    EXPECT_TRUE(v.view.undoMemos().isEmpty());

    RDataWindow* first = v.add(RDataWindow::SCATTER, 1, 0, QEL::missINT32);
    RDataWindow* second = v.add(RDataWindow::SCATTER, 1, 2, QEL::missINT32, 6, 13);
    // The faked data span X 2..10 and Y 0..50 in window 1, and X 5..20 and Y 30..40 in window 2.
    // Both show variable 1 on X but different variables on Y.
    fakeLoaded(first, 2, 10, 0, 50, 0, 1);
    fakeLoaded(second, 5, 20, 30, 40, 0, 1);
    // Neither the map (0), nor a window that does not exist (3), nor a negative id other than -1
    // is taken.
    for (int id : {0, 3, -2})
        EXPECT_EQ(v.view.setFullRanges(id), 0) << id;
    EXPECT_TRUE(v.view.undoMemos().isEmpty());

    // Two windows with an X and a Y range each give 4. The shared X range must cover 2 to 20, the
    // union of both windows; the checks use bounds because the range may be wider than the data.
    EXPECT_EQ(v.view.setFullRanges(-1), 4);
    EXPECT_EQ(xRange(first), xRange(second));
    EXPECT_LE(xRange(first).at(0), 2);
    EXPECT_GE(xRange(first).at(1), 20);
    EXPECT_LE(yRange(second).at(0), 30);
    EXPECT_GE(yRange(second).at(1), 40);
    EXPECT_EQ(v.view.undoMemos(), QStringList({"Set Full Range: All Windows"}));
    // Nothing left to change.
    EXPECT_EQ(v.view.setFullRanges(-1), 0);
    EXPECT_EQ(v.view.undoMemos().size(), 1);
    // Spoils the ranges of window 2 so that a call for this one window has something to restore.
    second->setUserDomain(0, 1, 0, 1);
    EXPECT_GT(v.view.setFullRanges(2), 0);
    EXPECT_EQ(v.view.undoMemos().last(), "Set Full Range: Window 2");
}

TEST(RViewAxes, SynchronisationFollowsTheCollectionSettings)
{
    viewdoctest::Collection data;
    RView view(nullptr, &data.collection);
    // The same view is asked before and after the entry changes, so the answer must not be fixed
    // when the view is created.
    EXPECT_TRUE(view.synchronizedRanges());
    {
        // The inner block ends the life of the settings object before the view is asked again.
        RConfig settings(data.collection.settingsFilePath(), nullptr, "Window Settings");
        settings.setEntry("SynchronizeAxisRanges", 0);
    }
    EXPECT_FALSE(view.synchronizedRanges());
}

TEST(RViewAxes, AxisVariablesAreChosenFromTheList)
{
    const struct
    {
        // The commands 330, 331 and 332 stand for X, Y and Z. The Z list starts with "(none)",
        // which shifts its rows by one: variable 2 is row 3 there, while variable 1 is row 1 in
        // the X list. An empty title means that no dialog may open.
        const char* what;
        int command, window;
        bool accept;
        int row;
        bool reversed;
        bool result;
        QString title;
        int rowIn;
        QStringList memos;
    } cases[] = {
        {"X chosen", 330, 1, true, 3, false, true, "X-Axis Variable: Window 1", 1, {"Edit X-Axis Variable Window 1"}},
        {"Y reversed only", 331, 1, true, 0, true, true, "Y-Axis Variable: Window 1", 0,
         {"Edit Y-Axis Variable Window 1"}},
        {"Z none", 332, 2, true, 0, false, true, "Z-Axis Variable: Window 2", 3, {"Edit Z-Axis Variable Window 2"}},
        {"Z unchanged", 332, 2, true, 3, false, false, "Z-Axis Variable: Window 2", 3, {}},
        {"cancelled", 330, 1, false, 3, false, false, "X-Axis Variable: Window 1", 1, {}},
        {"no such command", 333, 1, true, 3, false, false, "", -2, {}},
        {"the map", 330, 0, true, 3, false, false, "", -2, {}},
        {"no such window", 330, 5, true, 3, false, false, "", -2, {}},
    };
    for (const auto& c : cases) {
        AxesView v;
        RDataWindow* first = v.add(RDataWindow::SCATTER, 1, 0, QEL::missINT32);
        RDataWindow* second = v.add(RDataWindow::SCATTER, 1, 0, 2);
        // Gives window 2 contours, so that it shows whether they go when its Z variable is removed
        // and stay when it is kept.
        second->contourSpecs.insert(1.0, RContourSpec());
        second->drawContours = true;
        v.window.accept = c.accept;
        v.window.row = c.row;
        v.window.reversed = c.reversed;
        EXPECT_EQ(v.view.modifyAxisVar(c.command, c.window), c.result) << c.what;
        EXPECT_EQ(v.view.undoMemos(), c.memos) << c.what;
        EXPECT_EQ(v.window.asked, c.title.isEmpty() ? QStringList() : QStringList {c.title}) << c.what;
        EXPECT_EQ(v.window.rowIn, c.rowIn) << c.what;
        // Without a dialog the case ends here: its command or window number leads to no axis of a
        // data window that could be checked below.
        if (c.title.isEmpty())
            continue;
        const bool zAxis = c.command == 332;
        EXPECT_EQ(v.window.offered.size(), zAxis ? 7 : 6) << c.what;
        EXPECT_EQ(v.window.offered.value(0), zAxis ? "(none)" : "Var 0") << c.what;
        EXPECT_EQ(v.window.offered.value(zAxis ? 6 : 5), "Var 5") << c.what;
        RDataWindow* w = c.window == 1 ? first : second;
        const auto axis = static_cast<RProjector::AxisID>(c.command - 330);
        if (c.result && !zAxis)
            EXPECT_EQ(w->axisVarID(axis), c.row) << c.what;
        // Reversing alone counts as a change, as in the second case, where the variable stays 0. A
        // refused or cancelled choice must leave the axis unreversed.
        EXPECT_EQ(w->isReversed(axis), c.result && c.reversed) << c.what;
        if (zAxis) {
            // The one Z case that succeeds chooses "(none)", so the variable is missing and the
            // contours are gone exactly when the result is true.
            EXPECT_EQ(w->axisVarIdentifier(RProjector::Z).isMissing(), c.result) << c.what;
            EXPECT_EQ(w->contourSpecs.isEmpty(), c.result) << c.what;
        }
    }
}

TEST(RViewAxes, SurfaceWindowsChooseIsosurfaceVariables)
{
    AxesView v;
    const int key = v.view.isoVarSet->appendVar(new RIsoVariable(v.view.isoVarSet, 1, 0, 100.0), QEL::missINT32);
    RDataWindow* w = v.add(RDataWindow::SURFACE, 0, 1, QEL::missINT32, 10, 2, v.view.geoMap);
    // Found after the variable is appended, as its place in the list is needed. The 1 skips the
    // "(none)" row, which mid(1) also leaves out of the comparison below.
    v.window.row = 1 + v.view.isoVarSet->varIDList(true, true).indexOf(key);
    ASSERT_TRUE(v.view.setAxisVar(1, RProjector::Z, "Z"));
    EXPECT_EQ(v.window.offered.mid(1), v.view.isoVarSet->varLabels(false));
    EXPECT_EQ(w->axisVarIdentifier(RProjector::Z), RVarIdentifier(key, RVarIdentifier::IsoVar));
    // The value 3 lies past Z and names no axis, so the call is refused.
    EXPECT_FALSE(v.view.setAxisVar(1, RProjector::AxisID(3), "W"));
}

TEST(RViewAxes, IdentificationAndDecimals)
{
    AxesView v;
    RDataWindow* w = v.add(RDataWindow::SCATTER, 1, 0, QEL::missINT32);
    w->setUserDomain(0, 30, 0, 100);
    v.window.row = 4;
    int id = -1;
    EXPECT_TRUE(v.view.identifyVariable("Oxygen", id));
    EXPECT_EQ(id, 4);
    EXPECT_EQ(v.window.asked, QStringList({"Identify Variable | Oxygen"}));
    v.window.accept = false;
    // A cancelled dialog must leave the caller's id alone, so it gets a value different from the
    // earlier answer.
    id = 2;
    EXPECT_FALSE(v.view.identifyVariable("Oxygen", id));
    EXPECT_EQ(id, 2);
    // A view without a window or a collection has nobody to ask and nothing to list; the call must
    // return false.
    RView bare(nullptr, nullptr);
    EXPECT_FALSE(bare.identifyVariable("Oxygen", id));

    // Window -1 is the canvas. Its decimals follow from the size of a pixel in centimetres: at 40
    // pixels per centimetre that is 1 / 40 = 0.025. Its Z axis and windows that do not exist get
    // 3.
    const RWindow* canvas = v.view.window(-1, true);
    const struct
    {
        int window;
        RProjector::AxisID axis;
        int decimals;
    } cases[] = {
        {-1, RProjector::X, defaultDecimalCount(1 / canvas->xPixelsPerCm)},
        {-1, RProjector::Y, defaultDecimalCount(1 / canvas->yPixelsPerCm)},
        {-1, RProjector::Z, 3},
        {0, RProjector::X, v.view.mapWin->decimalCount(RProjector::X)},
        {1, RProjector::Y, w->decimalCount(RProjector::Y)},
        {2, RProjector::X, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(v.view.decimalCount(c.window, c.axis), c.decimals) << c.window << " " << c.axis;
    // Once the map window is taken away, window 0 gets the same fallback of 3.
    v.view.setMapWin(nullptr);
    EXPECT_EQ(v.view.decimalCount(0, RProjector::X), 3);
}

TEST(RViewAxes, VanishedAxisVariablesAreReplacedPerScope)
{
    AxesView v;
    RDataWindow* w = v.add(RDataWindow::SCATTER, 1, 0, QEL::missINT32);
    v.add(RDataWindow::SECTION, 1, 0, QEL::missINT32);
    // Writes the field directly to plant an id that the collection lacks. The check for SECTION
    // passes over this scatter window and returns 0; the one for any scope replaces the variable
    // and counts 1, and a repeat finds nothing left to do.
    w->xVar = dataVar(77);
    EXPECT_EQ(v.view.dwCheckAxisVars(RDataWindow::SECTION), 0);
    EXPECT_EQ(v.view.dwCheckAxisVars(RDataWindow::AnyScope), 1);
    EXPECT_NE(w->axisVarID(RProjector::X), 77);
    EXPECT_EQ(v.view.dwCheckAxisVars(RDataWindow::AnyScope), 0);
}

TEST(RViewAxes, GlobalAndFullDomains)
{
    AxesView v({maptest::station("C", "1", 0, 20), maptest::station("C", "2", 10, 30)});
    RGeographicMap* map = v.view.geoMap;
    const QList<double> before = mapDomain(map);
    // Asked before the test loads the inventory, the call must fail without touching the domain or
    // the history.
    EXPECT_FALSE(v.view.setFullDomain(0, true));
    EXPECT_EQ(mapDomain(map), before);
    EXPECT_TRUE(v.view.undoMemos().isEmpty());

    // The global domain reaches 180 degrees to either side of the pole longitude: 30 - 180 = -150
    // and 30 + 180 = 210.
    map->setProjectionPole(RGeographicMap::DefaultProjection, 30, 0);
    EXPECT_TRUE(v.view.setGlobalDomainEx());
    EXPECT_EQ(mapDomain(map), QList<double>({-150, 210, -90, 90}));
    EXPECT_EQ(v.view.undoMemos(), QStringList({"Set Global Map Domain"}));
    EXPECT_FALSE(v.view.setGlobalDomainEx());
    EXPECT_EQ(v.view.undoMemos().size(), 1);

    // The full domain is to enclose the stations at (0, 20) and (10, 30). A load that fails ends
    // the test here, before the checks that rely on it.
    ASSERT_GT(v.data.collection.loadCollectionInventory(false, false), 0);
    ASSERT_TRUE(v.data.collection.collectionInventory()->isLoaded());
    EXPECT_TRUE(v.view.setFullDomain(1, true));
    const QList<double> full = mapDomain(map);
    EXPECT_LE(full.at(0), 0);
    EXPECT_GE(full.at(1), 10);
    EXPECT_LE(full.at(2), 20);
    EXPECT_GE(full.at(3), 30);
    // A width below 360 proves that the global domain set above was really replaced.
    EXPECT_LT(full.at(1) - full.at(0), 360);
    EXPECT_EQ(v.view.undoMemos().last(), "Set Full Map Domain");
    EXPECT_FALSE(v.view.setFullDomain(1, true));
}

TEST(RViewAxes, MapZoomRescalesGriddedMapWindows)
{
    AxesView v;
    const int lon = RDataWindow::longitudeVarId;
    const int lat = RDataWindow::latitudeVarId;
    RDataWindow* gridded = v.add(RDataWindow::SCATTER, lon, lat, 2, 10, 2, v.view.geoMap);
    gridded->setPlotMode(RDataWindow::QuickGriddingMode);
    gridded->setGriddingProperties(true, false, false, 2.0, 0.3);
    RDataWindow* dots = v.add(RDataWindow::SCATTER, lon, lat, 2, 10, 2, v.view.geoMap);
    dots->setGriddingProperties(true, false, false, 2.0, 2.0);
    // Changing the plot mode and the gridding properties may leave steps pending. Clearing them
    // makes sure that the LoadData steps found below come from the zoom.
    for (RDataWindow* w : {gridded, dots})
        w->setDone(RDataWindow::EndOfSteps);
    v.view.mapWin->pickedStations.stationIds = {5};

    RMapWindow* map = v.view.mapWin;
    double x0, x1, y0, y1;
    map->viewportDomain(x0, x1, y0, y1, false);
    // Takes the western half at full height. The domain -20..40 ends at 10 afterwards, and the X
    // scale length doubles from 2.0 to 4.0 to cover the same distance, while the Y length stays
    // 0.3. The window that is not in a gridding mode keeps its lengths but must load its data
    // again too.
    v.view.zoom(map, QRectF(x0, y0, (x1 - x0) / 2, y1 - y0), 1);
    EXPECT_DOUBLE_EQ(gridded->xScaleLength, 4.0);
    EXPECT_DOUBLE_EQ(gridded->yScaleLength, 0.3);
    EXPECT_DOUBLE_EQ(dots->xScaleLength, 2.0);
    EXPECT_NEAR(mapDomain(v.view.geoMap).at(1), 10, 1e-6);
    EXPECT_TRUE(gridded->isToDo(RDataWindow::LoadData));
    EXPECT_TRUE(dots->isToDo(RDataWindow::LoadData));
    // Station 5 is no valid station.
    EXPECT_TRUE(map->pickedStations.stationIds.isEmpty());
    EXPECT_EQ(v.view.undoMemos(), QStringList({"Zoom Map"}));
}

// Calls the change handler directly with the growth factors of the domain, by which the lengths
// are divided. The floor of 0.1 holds for each axis separately.
TEST(RViewAxes, MapDomainChangesKeepScaleLengthsAboveTheFloor)
{
    AxesView v;
    RDataWindow* gridded = v.add(RDataWindow::SCATTER, RDataWindow::longitudeVarId, RDataWindow::latitudeVarId, 2,
                                 10, 2, v.view.geoMap);
    gridded->setPlotMode(RDataWindow::QuickGriddingMode);
    gridded->setGriddingProperties(true, false, false, 2.0, 0.3);
    // A domain grown 40 times over would make them 0.05 and 0.0075.
    v.view.changedGeographicMap(40, 40, false);
    EXPECT_DOUBLE_EQ(gridded->xScaleLength, 0.1);
    EXPECT_DOUBLE_EQ(gridded->yScaleLength, 0.1);
}

namespace {

// Records the domain restrictions and serves a fixed station domain.
class DomainReader : public FakeNetCdfReader
{
public:
    // Keeps the map pointer and the limit of each call for the test to compare; the result is the
    // same whatever the domain.
    int setDomain(const RGeographicMap* map, int maximum) override
    {
        domains.append({map, maximum});
        return 5;
    }
    // Gives the same domain whether or not the full one is asked for, so a second request finds
    // the map already there.
    QELMapDomain mapDomain(bool full) override
    {
        fullAsked.append(full);
        return QELMapDomain(-10, 10, 0, 20);
    }
    QList<QPair<const RGeographicMap*, int>> domains;
    QList<bool> fullAsked;
};

} // namespace

TEST(RViewAxes, NetCdfCollectionsFollowTheMapDomain)
{
    QTemporaryDir dir;
    RCollection collection(dir.filePath("profiles.nc"));
    // The test keeps its own pointer to read the records after the reader has been handed over.
    auto* reader = new DomainReader;
    ASSERT_TRUE(openProfileCollection(collection, reader));

    maptest::MapTestWindow window;
    RView view(&window, &collection);
    ASSERT_NE(view.mapWin, nullptr);
    // Drops the inventory first, so that finding it loaded afterwards proves that the domain
    // change loaded it.
    collection.invalidateCollectionInventory();
    // Opening the collection and creating the view may have set domains already; the count below
    // is to cover the change alone.
    reader->domains.clear();
    view.changedGeographicMap(1, 1, false);
    ASSERT_EQ(reader->domains.size(), 1);
    EXPECT_EQ(reader->domains.at(0).first, view.mapWin->geographicMap());
    EXPECT_EQ(reader->domains.at(0).second, 300000);
    ASSERT_NE(collection.collectionInventory(), nullptr);
    EXPECT_TRUE(collection.collectionInventory()->isLoaded());

    reader->domains.clear();
    reader->fullAsked.clear();
    // The first argument arrives at the reader as its full flag. The second call gets the same
    // domain back, changes nothing and returns false, so the reader's domain is set once for the
    // two calls.
    EXPECT_TRUE(view.setFullDomain(0, false));
    EXPECT_FALSE(view.setFullDomain(1, false));
    EXPECT_EQ(reader->fullAsked, QList<bool>({false, true}));
    const QList<double> domain = mapDomain(view.mapWin->geographicMap());
    EXPECT_LE(domain.at(0), -10);
    EXPECT_GE(domain.at(1), 10);
    EXPECT_LE(domain.at(2), 0);
    EXPECT_GE(domain.at(3), 20);
    EXPECT_EQ(reader->domains.size(), 1);
}
