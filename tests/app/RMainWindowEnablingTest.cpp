#include "EnablingTerms.h"
#include "MenuWindowFixture.h"

#include "app/RMainWindowEnabling.h"
#include "datawindows/RDataWindow.h"
#include "gobjects/RGObject.h"
#include "util/AppStatus.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

using ActionEnabling::States;
using ActionEnabling::Terms;

namespace {

constexpr int ready = AppStatus::Ready;
constexpr int layout = AppStatus::LayoutMode;

std::string idList(const std::vector<int>& ids)
{
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    return texts.join(' ').toStdString();
}

void expectEnabled(const States& s, const std::vector<int>& ids, int expected, const char* what)
{
    for (int id : ids)
        EXPECT_EQ(s.enabled(id), expected) << what << ": action " << id;
}

} // namespace

// Every row of the main table and of the window- and data-dependent group: the ids are enabled in
// one snapshot and disabled in another that differs in the row's condition only.
TEST(ActionEnablingRules, EveryRuleFollowsItsCondition)
{
    using Change = std::function<void(Terms&)>;
    struct Row
    {
        const char* rule;
        std::vector<int> ids;
        Change on;
        Change off;
    };
    const Change base = [](Terms&) {};
    const auto status = [](int s) { return [s](Terms& t) { t.status = s; }; };
    const auto dataWindow = [](std::function<void(Terms&)> more) {
        return [more](Terms& t) {
            overDataWindow(t);
            more(t);
        };
    };
    const std::vector<int> exports {165, 151, 152, 153, 154, 156, 157, 158, 160, 161, 155, 180, 187, 190};
    const std::vector<int> profileImports {130, 131, 132, 123, 121, 124, 126, 133, 134};
    std::vector<int> templates;
    for (int id = 79; id <= 99; ++id)
        templates.push_back(id);

    const Row rows[] = {
        {"cancel while zooming", {367}, status(AppStatus::Zooming), status(ready)},
        {"cancel while picking points", {367}, status(AppStatus::PickingPoints), status(AppStatus::Printing)},
        {"accept in layout mode", {366}, status(layout), status(ready)},
        {"files unless busy", {1, 2, 8, 417, 418, 410, 186, 4, 352}, base, status(AppStatus::Working)},
        {"files not in layout mode", {1, 2, 8, 417, 418, 410, 186, 4, 352}, base, status(layout)},
        {"edit as sole user", {389, 392, 397}, base, [](Terms& t) { t.userCount = 2; }},
        {"delete sample of more than one", {393}, [](Terms& t) { t.workSampleCount = 2; },
         [](Terms& t) { t.workSampleCount = 1; }},
        {"QELCF6 editing", {430, 431, 372}, base, [](Terms& t) { t.format = QELCF5; }},
        {"layout templates", templates, base, status(AppStatus::Printing)},
        {"close", {3}, base, [](Terms& t) { t.open = false; }},
        {"copy and snapshot of own formats", {21, 40}, base, [](Terms& t) { t.format = NETCDF; }},
        {"manage objects of a window holding some", {270}, [](Terms& t) { t.windowObjectCount = 1; }, base},
        {"add graphics objects", {241, 242, 247, 243, 244, 245, 246, 251}, base, status(layout)},
        {"geographic object files", {252, 253}, [](Terms& t) { t.windowGeographic = true; }, base},
        {"view commands", {371, 51, 52, 53, 54, 55, 57, 58, 62, 59, 401, 402}, base, [](Terms& t) { t.open = false; }},
        {"QELCF6 properties as sole user", {35, 34, 25, 38}, base, [](Terms& t) { t.userCount = 2; }},
        {"conversion as sole user", {39}, [](Terms& t) { t.format = QELCF5; },
         [](Terms& t) {
             t.format = QELCF5;
             t.readWrite = false;
         }},
        {"collection information", {33, 30}, base, status(AppStatus::Working)},
        {"symbol set over a window", {249}, base, [](Terms& t) { t.window = -1; }},
        {"save a shown window", {5}, base, [](Terms& t) { t.windowVisible = false; }},
        {"own-format commands", {370, 188, 189}, base, [](Terms& t) { t.format = NETCDF; }},
        {"log file", {32}, [](Terms& t) { t.logFileExists = true; }, base},
        {"inventory and overview plots", {31, 41}, base, [](Terms& t) { t.stationCount = 0; }},
        {"session log", {63}, [](Terms& t) { t.sessionLogExists = true; }, base},
        {"redraw", {419}, base, [](Terms& t) { t.window = -10; }},
        {"set ranges off the map", {337}, [](Terms& t) { t.window = -1; }, base},
        {"full range of a plot", {338}, dataWindow([](Terms&) {}), [](Terms& t) { t.window = -1; }},
        {"full range of all windows", {341}, [](Terms& t) { t.window = -1; },
         [](Terms& t) {
             t.window = -1;
             t.dataWindowCount = 0;
         }},
        {"sample filter of a plot", {64, 65}, dataWindow([](Terms&) {}), base},
        {"sample filter of all windows", {64, 65}, [](Terms& t) { t.window = -1; },
         [](Terms& t) {
             t.window = -1;
             t.dataWindowCount = 0;
         }},
        {"move and delete the collection", {22, 23}, base, [](Terms& t) { t.readWrite = false; }},
        {"meta-variable properties", {61}, base, [](Terms& t) { t.format = QELGENERIC; }},
        {"data-variable properties of netCDF", {56},
         [](Terms& t) {
             t.format = NETCDF;
             t.readWrite = false;
         },
         [](Terms& t) {
             t.format = QELGENERIC;
             t.readWrite = false;
         }},
        {"X and Y variables in layout mode", {330, 331},
         [](Terms& t) {
             overDataWindow(t);
             t.status = layout;
         },
         status(layout)},
        {"imports without collection", {129, 125, 127, 128}, [](Terms& t) { t = Terms(); },
         [](Terms& t) { t.userCount = 2; }},
        {"profile imports into ocean profiles", profileImports,
         [](Terms& t) {
             t.dataField = QELCollection::Ocean;
             t.dataType = QELCollection::Profiles;
         },
         [](Terms& t) { t.dataType = QELCollection::Trajectories; }},
        {"Argo trajectories into time series", {122}, [](Terms& t) { t.dataType = QELCollection::TimeSeries; },
         [](Terms& t) { t.dataType = QELCollection::Trajectories; }},
        {"exports of valid stations", exports, base, [](Terms& t) { t.validCount = 0; }},
        {"station history of QELCF6", {166}, base, [](Terms& t) { t.format = QELCF5; }},
        {"SeaDataNet exports", {159, 167, 168}, [](Terms& t) { t.vocabularyCoded = true; }, base},
        {"sections of local files", {292, 293}, base, [](Terms& t) { t.remote = true; }},
        {"sorting and deleting stations", {24, 29, 27, 28}, base, [](Terms& t) { t.userCount = 3; }},
        {"map zoom", {381, 336, 358, 357}, base, [](Terms& t) { t.windowVisible = false; }},
        {"defined section", {294, 291, 295}, [](Terms& t) { t.sectionDefined = true; }, base},
        {"selection polygon", {395}, [](Terms& t) { t.selectionPolygon = true; }, base},
        {"station dots", {396}, base, dataWindow([](Terms&) {})},
        {"current station by", {359, 356, 350, 349}, base, [](Terms& t) { t.stationCount = 0; }},
        {"time animations", {311, 312}, [](Terms& t) { t.lastDayKnown = true; }, base},
        {"sample dots", {388}, dataWindow([](Terms& t) { t.dwHasZ = true; }), dataWindow([](Terms&) {})},
        {"isosurface animation", {313}, dataWindow([](Terms& t) { t.dwIsoSurface = true; }),
         dataWindow([](Terms&) {})},
        {"z-zoom", {339}, dataWindow([](Terms& t) { t.dwColorBarType = 2; }), dataWindow([](Terms&) {})},
        {"identify key variables", {26}, base, [](Terms& t) { t.open = false; }},
        {"gazetteer", {415}, [](Terms& t) { t.gazetteerExists = true; }, base},
        {"variable range animation", {314}, dataWindow([](Terms&) {}),
         dataWindow([](Terms& t) { t.dwIsoSurface = true; })},
        {"window properties", {380}, base, [](Terms& t) { t.window = -1; }},
        {"create window", {344}, status(layout), base},
        {"move window", {342}, status(layout), base},
        {"overlay of a normal window", {345},
         dataWindow([](Terms& t) { t.status = layout; }),
         dataWindow([](Terms& t) {
             t.status = layout;
             t.dwWindowType = RDataWindow::OverlayWindow;
         })},
        {"window stacking", {273, 271, 272, 274}, dataWindow([](Terms&) {}), base},
        {"undo all changes", {800}, [](Terms& t) { t.viewModified = true; }, base},
        {"geostrophic flows", {182}, [](Terms& t) { t.sectionImplemented = true; }, base},
        {"contour lines", {386},
         dataWindow([](Terms& t) {
             t.dwGridding = true;
             t.dwDrawsContours = true;
             t.dwContourLevels = 3;
         }),
         dataWindow([](Terms& t) {
             t.dwGridding = true;
             t.dwDrawsContours = true;
         })},
        {"section bathymetry", {296},
         [](Terms& t) {
             t.sectionImplemented = true;
             t.sectionBathymetryPoints = 1;
         },
         dataWindow([](Terms& t) {
             t.sectionImplemented = true;
             t.sectionBathymetryPoints = 1;
             t.dwXVar = ActionEnabling::sectionCoordinateId;
             t.dwYVar = 4;
         })},
        {"section bathymetry of a depth section", {296},
         dataWindow([](Terms& t) {
             t.sectionImplemented = true;
             t.sectionBathymetryPoints = 1;
             t.depthVar = 4;
             t.dwXVar = ActionEnabling::sectionCoordinateId;
             t.dwYVar = 4;
         }),
         [](Terms& t) { t.sectionImplemented = true; }},
        {"section station labels", {297},
         dataWindow([](Terms& t) {
             t.sectionImplemented = true;
             t.dwXVar = ActionEnabling::sectionCoordinateId;
         }),
         dataWindow([](Terms& t) {
             t.sectionImplemented = true;
             t.dwXVar = 3;
         })},
        {"patch", {400}, dataWindow([](Terms&) {}), dataWindow([](Terms& t) { t.dwScope = RDataWindow::SURFACE; })},
        {"isopycnals", {406}, dataWindow([](Terms& t) { t.dwIsopycnals = true; }), dataWindow([](Terms&) {})},
        {"1D estimation", {391},
         dataWindow([](Terms& t) {
             t.dwXExists = t.dwYExists = true;
             t.dwYPrimary = true;
         }),
         dataWindow([](Terms& t) { t.dwXExists = t.dwYExists = true; })},
        {"2D estimation", {384}, dataWindow([](Terms& t) { t.dwPlotMode = RDataWindow::DivaMode; }),
         dataWindow([](Terms& t) { t.dwPlotMode = RDataWindow::QuickGriddingMode; })},
        {"3D estimation", {183}, [](Terms& t) { t.pressureVar = 0; }, base},
        {"box averaging", {181},
         [](Terms& t) { t.depthVar = 0; },
         [](Terms& t) {
             t.depthVar = 0;
             t.validCount = 0;
         }},
        {"statistics", {414}, base, dataWindow([](Terms& t) { t.dwPointCount = 0; })},
        {"clipboard copy", {382}, dataWindow([](Terms&) {}), dataWindow([](Terms& t) { t.dwPointCount = 0; })},
        {"outlier field check", {394},
         dataWindow([](Terms& t) {
             t.dwPlotMode = RDataWindow::WeightedAverageMode;
             t.dwScope = RDataWindow::SECTION;
         }),
         dataWindow([](Terms& t) {
             t.dwPlotMode = RDataWindow::WeightedAverageMode;
             t.dwScope = RDataWindow::STATION;
         })},
        {"3D view", {162},
         dataWindow([](Terms& t) {
             t.pressureVar = 2;
             t.dwXVar = ActionEnabling::sectionCoordinateId;
             t.dwYVar = 2;
         }),
         dataWindow([](Terms& t) {
             t.pressureVar = 2;
             t.dwXVar = ActionEnabling::sectionCoordinateId;
             t.dwYVar = 3;
         })},
        {"close other views", {501}, [](Terms& t) { t.tabCount = 2; }, base},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        Terms on = readyTerms();
        row.on(on);
        Terms off = readyTerms();
        row.off(off);
        States enabled;
        ActionEnabling::statusRules(on, enabled);
        States disabled;
        ActionEnabling::statusRules(off, disabled);
        expectEnabled(enabled, row.ids, 1, "enabled");
        expectEnabled(disabled, row.ids, 0, "disabled");
    }
}

// What shows and what hides by the collection's format; 36 and 37 with the netCDF file.
TEST(ActionEnablingRules, FormatsShowTheirPropertyEntries)
{
    struct Row
    {
        const char* what;
        int format;
        bool remote;
        std::vector<int> shown;
        std::vector<int> hidden;
        std::vector<int> enabled;
    };
    const Row rows[] = {
        {"netCDF from an address", NETCDF, true, {36, 37}, {35, 34, 25, 38, 39, 346}, {56}},
        {"netCDF file", NETCDF, false, {36}, {37, 35, 34, 25, 38, 39, 346}, {56, 292, 293}},
        {"QELCF5", QELCF5, false, {39}, {35, 34, 25, 38, 36, 37, 346}, {39, 61, 56}},
        {"QELCF6", QELCF6, false, {35, 34, 25, 38, 346}, {39, 36, 37}, {35, 34, 25, 38, 61}},
        {"generic", QELGENERIC, false, {39}, {35, 34, 25, 38, 36, 37, 346}, {39, 56}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Terms t = readyTerms();
        t.format = row.format;
        t.remote = row.remote;
        // A netCDF file is read, never written.
        t.readWrite = row.format != NETCDF;
        const States s = ActionEnabling::allRules(t);
        for (int id : row.shown)
            EXPECT_EQ(s.visible(id), 1) << "shown " << id;
        for (int id : row.hidden)
            EXPECT_EQ(s.visible(id), 0) << "hidden " << id;
        expectEnabled(s, row.enabled, 1, "enabled");
    }
    // Remote files define no sections.
    Terms remote = readyTerms();
    remote.format = NETCDF;
    remote.remote = true;
    expectEnabled(ActionEnabling::allRules(remote), {292, 293}, 0, "remote sections");
}

// The cases of whole states, with every rule applied in the order of the main operation.
TEST(ActionEnablingRules, StatesOfTheWindow)
{
    struct Row
    {
        const char* what;
        std::function<void(Terms&)> setup;
        std::vector<int> on;
        std::vector<int> off;
    };
    const std::vector<int> everyImport {129, 125, 127, 128, 130, 131, 132, 123, 121, 124, 126, 133, 134, 122};
    const std::vector<int> everyExport {165, 151, 152, 153, 154, 156, 157, 158, 160, 161,
                                        155, 180, 187, 190, 166, 159, 167, 168};
    const auto currentDataVar = [](Terms& t) {
        t.varKind = RVarIdentifier::DataVar;
        t.varExists = true;
        t.workHasData = true;
        t.workVarCount = 5;
    };
    std::vector<int> noCollectionOn {1, 2, 8, 4, 417, 418, 410, 186};
    noCollectionOn.insert(noCollectionOn.end(), everyImport.begin(), everyImport.end());
    std::vector<int> twoUsersOff {389, 392, 397, 393, 24, 29, 27, 28, 22, 23, 390, 398};
    twoUsersOff.insert(twoUsersOff.end(), everyImport.begin(), everyImport.end());
    std::vector<int> twoUsersOn {165, 151, 152, 153, 154, 156, 157, 158, 160, 161, 155, 180, 187, 190, 166, 421};

    const Row rows[] = {
        {"no collection", [](Terms& t) { t = Terms(); }, noCollectionOn, everyExport},
        {"read-write with two users",
         [currentDataVar](Terms& t) {
             t.userCount = 2;
             t.workSampleCount = 3;
             currentDataVar(t);
             t.varValueType = QELVariable::TEXT;
         },
         twoUsersOn, twoUsersOff},
        {"read-write as the sole user",
         [currentDataVar](Terms& t) {
             t.workSampleCount = 3;
             currentDataVar(t);
         },
         {389, 392, 397, 393, 24, 29, 27, 28, 390, 398, 129, 130, 122}, {421}},
        {"no values of the current variable at the current station",
         [currentDataVar](Terms& t) {
             currentDataVar(t);
             t.workVarCount = 0;
         },
         {390}, {398}},
        {"QELCF5 ready as sole user", [](Terms& t) { t.format = QELCF5; }, {61, 39, 56}, {430, 431, 372}},
        {"automatic legend current",
         [](Terms& t) {
             t.objectWindow = 0;
             t.objectFound = true;
             t.objectType = otLegend;
             t.objectAutomatic = true;
         },
         {261}, {262, 263, 264, 268, 266, 267, 269, 380}},
        {"user legend current",
         [](Terms& t) {
             t.objectWindow = 0;
             t.objectFound = true;
             t.objectType = otLegend;
         },
         {261, 264, 268, 266, 267, 269}, {262, 263, 380}},
        {"symbol set current",
         [](Terms& t) {
             t.objectWindow = 0;
             t.objectFound = true;
             t.objectType = otSymbolSet;
         },
         {262, 264, 261}, {263}},
        {"deletable object current over a picked station",
         [](Terms& t) {
             t.objectWindow = 0;
             t.objectFound = true;
             t.objectType = otSymbol;
             t.currentPicked = true;
             t.objectWinHasData = true;
         },
         {264, 263, 261}, {222, 343, 382, 380}},
        {"object not found", [](Terms& t) { t.objectWindow = 0; }, {380}, {262, 263, 264, 261}},
        {"layout mode over the map", [](Terms& t) { t.status = layout; }, {366, 344, 342}, {343, 222, 264}},
        {"layout mode over a data window",
         [](Terms& t) {
             overDataWindow(t);
             t.status = layout;
         },
         {343, 345}, {222, 264}},
        {"current station on the pick list",
         [](Terms& t) {
             t.currentPicked = true;
             t.pickCount = 1;
         },
         {222, 223}, {221, 343}},
        {"current station not on the pick list", [](Terms&) {}, {221}, {222, 223, 343}},
        {"working", [](Terms& t) { t.status = AppStatus::Working; }, {367}, {221, 222, 223, 264, 343, 3, 1}},
        {"Z-variable of a station window",
         [](Terms& t) {
             overDataWindow(t);
             t.dwScope = RDataWindow::STATION;
         },
         {}, {332}},
        {"Z-variable of a scatter window", [](Terms& t) { overDataWindow(t); }, {332}, {}},
        {"Z-variable of a section window",
         [](Terms& t) {
             overDataWindow(t);
             t.dwScope = RDataWindow::SECTION;
         },
         {332}, {}},
        {"Z-variable of a surface window",
         [](Terms& t) {
             overDataWindow(t);
             t.dwScope = RDataWindow::SURFACE;
         },
         {332}, {400}},
        {"Z-variable over the map", [](Terms&) {}, {}, {332}},
        {"text meta variable current",
         [](Terms& t) {
             t.varKind = RVarIdentifier::MetaVar;
             t.varExists = true;
             t.varValueType = QELVariable::INDEXED_TEXT;
         },
         {420}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Terms t = readyTerms();
        row.setup(t);
        const States s = ActionEnabling::allRules(t);
        expectEnabled(s, row.on, 1, "enabled");
        expectEnabled(s, row.off, 0, "disabled");
        int deleting = 0;
        for (int id : {222, 264, 343})
            deleting += s.enabled(id) == 1 ? 1 : 0;
        EXPECT_LE(deleting, 1) << "actions of the Delete key";
    }

    // The Assign Quality Flag menu follows the data editing, which needs no second user.
    Terms t = readyTerms();
    currentDataVar(t);
    t.userCount = 2;
    EXPECT_EQ(ActionEnabling::allRules(t).qualityFlagMenu, 1);
    t.readWriteNow = false;
    EXPECT_EQ(ActionEnabling::allRules(t).qualityFlagMenu, 0);
    EXPECT_EQ(ActionEnabling::allRules(readyTerms()).undoRedoMenus, 1);
    Terms working = readyTerms();
    working.status = AppStatus::Working;
    EXPECT_EQ(ActionEnabling::allRules(working).undoRedoMenus, 0);
}

// The texts of Save As and Redraw follow the window under the pointer; 1D Estimation names its
// variables.
TEST(ActionEnablingRules, TextsFollowTheCurrentWindow)
{
    const QString ellipsis(QChar(0x2026));
    struct Row
    {
        int window;
        QString text;
        QString tip;
        QString redraw;
        int interruptedMap;
    };
    const Row rows[] = {
        {-1, "Save Canvas As" + ellipsis, "Save the canvas in a PNG, GIF, JPG, TIFF or PostScript file.",
         "Redraw the canvas.", -1},
        {0, "Save Map As" + ellipsis, "Save the map in a PNG, GIF, JPG, TIFF or PostScript file.", "Redraw the map.",
         1},
        {1, "Save Plot As" + ellipsis, "Save the plot in a PNG, GIF, JPG, TIFF or PostScript file.",
         "Redraw the current plot.", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.window);
        Terms t = readyTerms();
        if (row.window > 0)
            overDataWindow(t);
        t.window = row.window;
        const States s = ActionEnabling::allRules(t);
        ASSERT_NE(s.text(5), nullptr);
        EXPECT_EQ(*s.text(5), row.text);
        ASSERT_NE(s.statusTip(5), nullptr);
        EXPECT_EQ(*s.statusTip(5), row.tip);
        ASSERT_NE(s.statusTip(419), nullptr);
        EXPECT_EQ(*s.statusTip(419), row.redraw);
        EXPECT_EQ(s.enabled(11), row.interruptedMap);
    }
    // A plot on a map projection saves as interrupted map.
    Terms geographic = readyTerms();
    overDataWindow(geographic);
    geographic.windowGeographic = true;
    EXPECT_EQ(ActionEnabling::allRules(geographic).enabled(11), 1);

    Terms t = readyTerms();
    overDataWindow(t);
    t.dwXExists = t.dwYExists = true;
    t.dwYPrimary = true;
    t.dwXLabel = "Temperature [~^o~#C]";
    t.dwYLabel = "Depth [m]";
    t.primaryLabel = "Depth [m]";
    States s = ActionEnabling::allRules(t);
    ASSERT_NE(s.statusTip(391), nullptr);
    EXPECT_EQ(*s.statusTip(391), "Estimates Temperature [~^o~#C] values at user-specified Depth [m] values, using "
                                 "piece-wise linear least squares.");
    t.dwScope = RDataWindow::SURFACE;
    s = ActionEnabling::allRules(t);
    EXPECT_EQ(*s.statusTip(391), "Not available.");
    t.status = layout;
    s = ActionEnabling::allRules(t);
    EXPECT_EQ(*s.statusTip(391), "Not available.");
    expectEnabled(s, {414, 382, 182, 386, 296, 297, 400, 406, 391, 384, 183, 181, 394, 162}, 0, "not ready");
}

// The states applied to a shown window's real actions: the Delete key runs the one action that
// holds it and is enabled, and nothing when none is.
TEST_F(MenuWindowTest, DeleteKeyRunsTheOneEnabledAction)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    for (CommandId id : {CommandId::RemoveFromPickList, CommandId::DeleteObject, CommandId::DeleteWindow})
        w->setCommandHandler(id, {});

    struct Row
    {
        const char* what;
        std::function<void(Terms&)> setup;
        QList<int> expected;
    };
    const Row rows[] = {
        {"deletable object", [](Terms& t) {
             t.objectWindow = 0;
             t.objectFound = true;
             t.objectType = otSymbol;
             t.currentPicked = true;
         }, {264}},
        {"automatic object over a picked station", [](Terms& t) {
             t.objectWindow = 0;
             t.objectFound = true;
             t.objectAutomatic = true;
             t.currentPicked = true;
         }, {222}},
        {"picked station", [](Terms& t) { t.currentPicked = true; }, {222}},
        {"station not picked", [](Terms&) {}, {}},
        {"layout over a data window", [](Terms& t) {
             overDataWindow(t);
             t.status = layout;
         }, {343}},
        {"layout over the map", [](Terms& t) { t.status = layout; }, {}},
        {"no collection", [](Terms& t) { t = Terms(); }, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Terms t = readyTerms();
        row.setup(t);
        w->applyActionStates(ActionEnabling::allRules(t));
        int enabled = 0;
        for (int id : {222, 264, 343})
            enabled += w->action(id)->isEnabled() ? 1 : 0;
        EXPECT_LE(enabled, 1);
        w->dispatched.clear();
        QTest::keyClick(w, Qt::Key_Delete);
        EXPECT_EQ(w->dispatched, row.expected);
    }
}

// A key that several actions share runs one command per press: the press when Qt gives it to the
// one enabled action, else the release's choice.
TEST_F(MenuWindowTest, SharedKeyRunsOneCommandPerPress)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    RView* view = open(w, makeCollection("shared.qel", {3, 4}), "$FullScreenMap$");
    ASSERT_NE(view, nullptr);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    for (CommandId id : {CommandId::DataVariableProperties, CommandId::MetaVariableProperties,
                         CommandId::ObjectProperties, CommandId::CurrentWindowProperties, CommandId::FullRange,
                         CommandId::FullRangeAllWindows, CommandId::FullDomain})
        w->setCommandHandler(id, {});
    RCanvas* canvas = w->canvasWidget();

    struct Row
    {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        int window;
        int context;
        std::vector<int> enabled;
        QList<int> expected;
    };
    // Context 1 is the canvas, 3 the current-sample dock, where the release chooses 56.
    const Row rows[] = {
        {"one Alt+P action", Qt::Key_P, Qt::AltModifier, 0, 1, {380}, {380}},
        {"one Alt+P action beside the release's choice", Qt::Key_P, Qt::AltModifier, -1, 1, {261}, {261}},
        {"one Alt+P action, in the dock tables' reach", Qt::Key_P, Qt::AltModifier, -1, 1, {56}, {56}},
        {"two Alt+P actions, the release's choice off", Qt::Key_P, Qt::AltModifier, 0, 3, {261, 380}, {}},
        {"two Alt+P actions and the release's choice", Qt::Key_P, Qt::AltModifier, 0, 3, {56, 261, 380}, {56}},
        {"two Alt+P actions in reach", Qt::Key_P, Qt::AltModifier, 0, 3, {56, 380}, {56}},
        {"no Alt+P action", Qt::Key_P, Qt::AltModifier, 0, 1, {}, {}},
        {"one Ctrl+F action over the canvas", Qt::Key_F, Qt::ControlModifier, -1, 1, {356}, {356}},
        {"one Ctrl+F action over a plot", Qt::Key_F, Qt::ControlModifier, 1, 1, {356}, {356}},
        {"two Ctrl+F actions over the canvas", Qt::Key_F, Qt::ControlModifier, -1, 1, {341, 356}, {341}},
        {"no Ctrl+F action", Qt::Key_F, Qt::ControlModifier, -1, 1, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        w->setPopupContext(row.context);
        canvas->currentWinId = row.window;
        canvas->objectsUnderMouse.clear();
        for (int id : {56, 61, 261, 380, 338, 341, 356})
            w->action(id)->setEnabled(std::find(row.enabled.begin(), row.enabled.end(), id) != row.enabled.end());
        w->dispatched.clear();
        QTest::keyClick(w, Qt::Key(row.key), row.mods);
        EXPECT_EQ(w->dispatched, row.expected) << idList(row.enabled);
    }
}

// The main operation on a real window: a repeated working status and a canvas move leave the
// actions alone; a new status recomputes them and shows the access pane.
TEST_F(MenuWindowTest, StatusChangesRecomputeTheActions)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    RView* view = open(w, makeCollection("status.qel", {3, 4}), "$TwoScatterWin$");
    ASSERT_NE(view, nullptr);
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    w->enableActionStatusChanged(AppStatus::Ready);
    QAction* close = w->action(3);
    ASSERT_TRUE(close->isEnabled());
    EXPECT_EQ(w->statusLabels().at(RMainWindow::SBAccess)->text(), "RW");

    const int working = AppStatus::Working;
    w->enableActionStatusChanged(working);
    EXPECT_FALSE(close->isEnabled());
    close->setEnabled(true);
    w->enableActionStatusChanged(working);
    EXPECT_TRUE(close->isEnabled()) << "a repeated working status changes nothing";
    w->enableActionStatusChanged(working | AppStatus::Inspecting);
    EXPECT_FALSE(close->isEnabled()) << "another working status recomputes";

    w->enableActionStatusChanged(AppStatus::Ready);
    ASSERT_TRUE(close->isEnabled());
    close->setEnabled(false);
    w->enableActionStatusChanged(AppStatus::MovingCanvas);
    EXPECT_FALSE(close->isEnabled()) << "a canvas move changes nothing";

    // The file tests are taken anew with the next status: the session log appears.
    QAction* sessionLog = w->action(63);
    QFile::remove(w->sessionLogPath());
    w->enableActionStatusChanged(working);
    w->enableActionStatusChanged(AppStatus::Ready);
    EXPECT_FALSE(sessionLog->isEnabled());
    QFile log(w->sessionLogPath());
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();
    w->enableActionStatusChanged(working);
    w->enableActionStatusChanged(AppStatus::Ready);
    EXPECT_TRUE(sessionLog->isEnabled());

    // The window's own terms: a scatter window under the pointer, the view's two windows.
    w->canvasWidget()->currentWinId = 1;
    const Terms t = w->enablingTerms(AppStatus::Ready);
    EXPECT_TRUE(t.open);
    EXPECT_EQ(t.format, QELCF6);
    EXPECT_EQ(t.userCount, 1);
    EXPECT_EQ(t.stationCount, 2);
    EXPECT_TRUE(t.dataWindow);
    EXPECT_EQ(t.dwScope, RDataWindow::SCATTER);
    EXPECT_EQ(t.dataWindowCount, 2);
    EXPECT_EQ(t.tabCount, 1);

    // The Z-variable follows the window whose properties changed, not the one under the pointer.
    QAction* zVariable = w->action(332);
    view->dataWins[1]->scope = RDataWindow::STATION;
    w->enableActionScopeChanged(2);
    EXPECT_FALSE(zVariable->isEnabled());
    w->enableActionScopeChanged(1);
    EXPECT_TRUE(zVariable->isEnabled());
    w->enableActionScopeChanged(3);
    EXPECT_FALSE(zVariable->isEnabled()) << "no third window";

    // A new current variable re-enables what acts on it: collecting the texts of a text meta
    // variable, not of a number.
    RCollection* coll = w->collection();
    const int cruise = coll->metaVarID(QELVariable::METACRUISE);
    const int longitude = coll->metaVarID(QELVariable::METALONGITUDE);
    QAction* collect = w->action(420);
    w->setCurrentVariable(RVarIdentifier(cruise, RVarIdentifier::MetaVar));
    EXPECT_TRUE(collect->isEnabled());
    w->setCurrentVariable(RVarIdentifier(longitude, RVarIdentifier::MetaVar));
    EXPECT_FALSE(collect->isEnabled());
}
