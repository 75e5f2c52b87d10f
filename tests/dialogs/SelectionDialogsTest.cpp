/*
 * Drives the station filter dialog and the symbol set dialog through their real controls and
 * checks what they leave behind. The filter tests open a dialog on a small view, edit controls by
 * object name, accept or reject it, and then compare the result code, the change count and the
 * view's filter. The symbol set test instead scripts its steps in advance, and they run while the
 * dialog is executing. A window or view that a dialog works on has to exist before that dialog is
 * built.
 */
#include "ScriptedPoints.h"
#include "ScriptedWindow.h"
#include "SymbolSetSelectFixture.h"
#include "collops/FilterTestCollection.h"
#include "collops/RStationFilter.h"
#include "dialogs/selection/DlgStationFilter.h"
#include "dialogs/selection/DlgSymbolSetSelect.h"
#include "gobjects/RSymbolSet.h"
#include "views/MapViewSetup.h"
#include "views/RView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// A view of three stations with a plain map and its station filter.
struct FilterView
{
    // Three stations in two cruises, C1 with two and C2 with one, so that choosing a single cruise
    // is a real restriction.
    FilterView() : data({{"C1", "1", "B", 10, "", 0}, {"C1", "2", "B", 10, "", 0}, {"C2", "3", "C", 10, "", 0}})
    {
        view = std::make_unique<RView>(nullptr, &data.collection);
        installTestMap(*view, data.collection);
    }
    // Looks the filter up in the view on every call, so a check made after the filter was replaced
    // sees the new one.
    RStationFilter& filter() { return *view->stationFilter; }
    // The result the dialog finishes with, -1 before it finished.
    int finish(DlgStationFilter& dialog, bool accept)
    {
        int result = -1;
        // accept() and reject() emit finished before they return, so the result is set without an
        // event loop. The lambda refers to this call's local, so finish a dialog only once.
        QObject::connect(&dialog, &QDialog::finished, [&result](int r) { result = r; });
        if (accept)
            dialog.accept();
        else
            dialog.reject();
        return result;
    }

    // Has to stay ahead of the view: members are destroyed in reverse order, and the view holds a
    // pointer to this collection.
    filtertest::Collection data;
    std::unique_ptr<RView> view;
};

QStringList cruisesOf(const RStationFilter& f)
{
    QStringList cruises;
    QString type, first, last;
    int firstId = 0, lastId = 0;
    // names() fills all six arguments at once; only the cruise list matters to the checks.
    f.names(cruises, type, first, last, firstId, lastId);
    return cruises;
}

} // namespace

namespace {

// Gives the station filter's point tool the corners of a polygon.
class PolygonWindow : public ScriptedWindow
{
public:
    bool getPoints(RWindow*, double* x, double* y, int maxPoints, int* n) override
    {
        return tools.give(x, y, maxPoints, n);
    }
    // Each test case loads its corners here before the dialog asks for them.
    ScriptedPoints tools;
};

template<typename W> W* control(QDialog& dialog, const char* name)
{
    // Matches class and object name together, so a control that was renamed or changed its type
    // gives null, and the failure prints the name.
    W* w = dialog.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace

// Each row runs against a fresh view. A null function in a row means that step is skipped.
TEST(SelectionDialogs, StationFilterWritesOnlyWhatChanged)
{
    using Edit = std::function<void(RStationFilter&)>;
    using FormEdit = std::function<void(DlgStationFilter&)>;
    const struct
    {
        const char* what;
        Edit before;        // on the view's filter before the dialog opens
        FormEdit edit;      // on the dialog's controls
        Edit meanwhile;     // on the view's filter while the dialog is open
        // The expected number of single settings written, not of user actions: a year and a month
        // count separately, a whole polygon counts once.
        int changes;
        std::function<bool(RStationFilter&)> check;
    } cases[] = {
        {"nothing", nullptr, nullptr, nullptr, 0, [](RStationFilter& f) { return !f.isInverting; }},
        {"inverted twice", nullptr,
         [](DlgStationFilter& d) {
             control<QCheckBox>(d, "invertCheckBox")->click();
             // The second click restores the opening state, so the count must come from comparing
             // values, not from counting clicks.
             control<QCheckBox>(d, "invertCheckBox")->click();
         },
         nullptr, 0, [](RStationFilter& f) { return !f.isInverting; }},
        {"one cruise, keeping a season set meanwhile", nullptr,
         [](DlgStationFilter& d) { control<QComboBox>(d, "cruiseLabel")->setEditText("C1"); },
         [](RStationFilter& f) { f.setSeason(3, 1, 5, 31); }, 1,
         [](RStationFilter& f) {
             double m0 = 0, d0 = 0, m1 = 0, d1 = 0;
             f.season(m0, d0, m1, d1);
             return cruisesOf(f) == QStringList {"C1"} && m0 == 3 && d1 == 31;
         }},
        {"a period and a season", nullptr,
         [](DlgStationFilter& d) {
             control<QSpinBox>(d, "fromYearPeriod")->setValue(2000);
             control<QSpinBox>(d, "toYearPeriod")->setValue(2001);
             // The list index starts at 0 and the month at 1: index 2 is read back as month 3,
             // index 4 as month 5.
             control<QComboBox>(d, "fromMonSeason")->setCurrentIndex(2);
             control<QComboBox>(d, "toMonSeason")->setCurrentIndex(4);
         },
         nullptr, 4,
         [](RStationFilter& f) {
             double p[10], s[4];
             f.period(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9]);
             f.season(s[0], s[1], s[2], s[3]);
             // The ten period values hold the start in the first five and the end in the last
             // five, so the years are p[0] and p[5].
             return p[0] == 2000 && p[5] == 2001 && s[0] == 3 && s[2] == 5;
         }},
        {"a box", nullptr,
         [](DlgStationFilter& d) {
             control<QLineEdit>(d, "westLongitude")->setText("0");
             control<QLineEdit>(d, "eastLongitude")->setText("10");
             control<QLineEdit>(d, "southLatitude")->setText("20");
             control<QLineEdit>(d, "northLatitude")->setText("30");
         },
         nullptr, 4,
         [](RStationFilter& f) {
             double w = 0, e = 0, s = 0, n = 0;
             f.domain(w, e, s, n);
             return w == 0 && e == 10 && s == 20 && n == 30;
         }},
        {"a polygon", nullptr,
         [](DlgStationFilter& d) {
             control<QPushButton>(d, "definePolygon")->click();
             // Lets work queued by the click run before the dialog is accepted.
             QCoreApplication::processEvents();
         },
         nullptr, 1, [](RStationFilter& f) { return f.polygon.size() == 4; }},
        // The polygon's bounding box against the map's on every side.
        {"the polygon dropped",
         [](RStationFilter& f) {
             const double x[] = {0, 10, 10}, y[] = {20, 20, 30};
             f.setPolygon(x, y, 3);
         },
         [](DlgStationFilter& d) { control<QPushButton>(d, "mapDomain")->click(); }, nullptr, 4,
         [](RStationFilter& f) { return f.polygon.isEmpty(); }},
        {"a range filter kept", [](RStationFilter& f) { f.appendMetaVarRangeFilter(filtertest::BotDepthId, 5, 50); },
         nullptr, nullptr, 0,
         [](RStationFilter& f) {
             return f.metaVarRangeFilters == QList<RRangeFilter> {RRangeFilter(filtertest::BotDepthId, 5, 50)};
         }},
        {"a range typed", nullptr,
         [](DlgStationFilter& d) {
             QComboBox* box = control<QComboBox>(d, "cbNumMV");
             // findText matches the whole text by default, so the two leading spaces are part of
             // the entry. Without them it returns -1 and no variable is selected.
             box->setCurrentIndex(box->findText("  Bot. Depth [m]"));
             control<QLineEdit>(d, "rangeLower")->setText("5");
             control<QLineEdit>(d, "rangeUpper")->setText("50");
         },
         nullptr, 1,
         [](RStationFilter& f) {
             return f.metaVarRangeFilters == QList<RRangeFilter> {RRangeFilter(filtertest::BotDepthId, 5, 50)};
         }},
        {"required variables", [](RStationFilter& f) { f.setRequiredVarIDs({1, 2}, false); },
         [](DlgStationFilter& d) { control<QRadioButton>(d, "rbOR")->setChecked(true); }, nullptr, 2,
         [](RStationFilter& f) { return f.requiredVarIds == QList<int> {1, 2} && f.useOrLogic; }},
        {"an expression is never replaced", [](RStationFilter& f) { f.setRequiredVarExpression("0 .and. 1"); },
         [](DlgStationFilter& d) { control<QRadioButton>(d, "rbOR")->setChecked(true); }, nullptr, 0,
         [](RStationFilter& f) { return f.requiredVarExpression == "0 .and. 1" && f.requiredVarIds == QList<int> {0, 1}; }},
    };
    for (const auto& c : cases) {
        FilterView v;
        PolygonWindow window;
        window.tools.points = {{0, 20}, {10, 20}, {10, 30}};
        // Installed before the dialog opens, so that the polygon button finds the scripted
        // corners.
        RMainWindowServices::install(&window);
        if (c.before)
            c.before(v.filter());
        DlgStationFilter dialog(nullptr, v.view.get(), true, DlgStationFilter::DatePage);
        EXPECT_EQ(dialog.currentPage(), 1) << c.what;
        if (c.edit)
            c.edit(dialog);
        if (c.meanwhile)
            c.meanwhile(v.filter());
        // The tens digit is the page shown and the last digit tells whether anything was written:
        // page 1 gives 10 with no changes and 11 with some.
        EXPECT_EQ(v.finish(dialog, true), 10 + (c.changes > 0 ? 1 : 0)) << c.what;
        EXPECT_EQ(dialog.changes, c.changes) << c.what;
        EXPECT_TRUE(c.check(v.filter())) << c.what;
        // The window is local to this pass, so it must be uninstalled before it is destroyed.
        RMainWindowServices::install(nullptr);
    }
}

TEST(SelectionDialogs, StationFilterCancelAndLostViews)
{
    {
        FilterView v;
        DlgStationFilter dialog(nullptr, v.view.get(), true, DlgStationFilter::MetaDataPage);
        control<QCheckBox>(dialog, "invertCheckBox")->setChecked(true);
        // Cancelling still reports the page, but without the added 1, although the check box was
        // changed.
        EXPECT_EQ(v.finish(dialog, false), 30);
        EXPECT_FALSE(v.filter().isInverting);
    }
    {
        // Undo rebuilt the filter while the dialog was open: the new one takes the change.
        FilterView v;
        DlgStationFilter dialog(nullptr, v.view.get(), true, DlgStationFilter::InvertPage);
        control<QCheckBox>(dialog, "invertCheckBox")->setChecked(true);
        v.view->setStationFilter(new RStationFilter(&v.data.collection, v.view->geoMap));
        EXPECT_EQ(v.finish(dialog, true), 51);
        EXPECT_TRUE(v.filter().isInverting);
    }
    {
        FilterView v;
        // Page 9 does not exist, and the dialog falls back to page 0.
        DlgStationFilter dialog(nullptr, v.view.get(), true, 9);
        EXPECT_EQ(dialog.currentPage(), 0);
        control<QCheckBox>(dialog, "invertCheckBox")->setChecked(true);
        // With the view destroyed under the open dialog, accepting must write nothing. The result
        // is 0 despite the changed check box.
        v.view.reset();
        EXPECT_EQ(v.finish(dialog, true), 0);
    }
}

TEST(SelectionDialogs, SymbolSetsGoToTheCallerOnlyWhenAccepted)
{
    using namespace symbolsets;
    for (bool accept : {true, false}) {
        View v({{"C1", "1", 5, 18, {1}, {2}}, {"C1", "2", 6, 19, {1}, {2}}, {"C2", "3", 7, 20, {1}, {2}}});
        v.filterDomain(-20, 40);
        int built = 0;
        // The steps are only stored here; they run inside extendedExec() below, which then ends
        // through the named button.
        v.script(
            [&built](QDialog& form) {
                QListWidget* cruises = list(form, "LBCruises");
                select(cruises, {"C1"});
                select(list(form, "LBStations"), {"1 (B) ID=1"});
                add(form);
                // Nothing chosen, or every sample left out: nothing is built.
                cruises->clearSelection();
                add(form);
                select(cruises, {"C2"});
                list(form, "LBSamples")->clearSelection();
                add(form);
                select(cruises, {"C1", "C2"});
                // Adding the same choice twice gives two equal sets, so the list now holds three:
                // C1's first station, then all stations twice.
                add(form);
                add(form);
                // The third goes again; a removal without a choice removes nothing.
                QListWidget* selected = list(form, "LBSelected");
                selected->item(2)->setSelected(true);
                ScriptedWindow::clickButton(form, "PBRemove");
                // The first click removed the selected entry and left no selection, so this one
                // must leave both remaining sets alone.
                ScriptedWindow::clickButton(form, "PBRemove");
                // The edited entry text becomes the legend text of the second set.
                selected->item(1)->setText("Renamed");
                // Counted while the form is still open, because the dialog's own list is empty
                // once it has finished.
                built = static_cast<DlgSymbolSetSelect&>(form).sets.size();
            },
            accept ? "buttonOK" : "buttonCancel");
        // The main window's current view is the one the sets are built for.
        DlgSymbolSetSelect dialog(&v.window, 0);
        const QList<RSymbolSet*> sets = dialog.extendedExec();
        EXPECT_EQ(v.window.asked, QStringList {"DlgSymbolSetSelect"});
        EXPECT_EQ(built, 2);
        // Holds both ways: accepted sets have moved to the caller, cancelled ones are gone.
        EXPECT_TRUE(dialog.sets.isEmpty());
        if (!accept) {
            EXPECT_TRUE(sets.isEmpty());
            continue;
        }
        // Ends the test on a wrong count, before the indexing below could run past the list.
        ASSERT_EQ(sets.size(), 2);
        EXPECT_EQ(sets[0]->legendText, "C1 1 (B)");
        EXPECT_EQ(sets[1]->legendText, "Renamed");
        // All three stations in order, which shows that the surviving set is one of the two full
        // ones.
        EXPECT_EQ(sets[1]->x, std::vector<double>({5, 6, 7}));
        EXPECT_EQ(sets[1]->y, std::vector<double>({18, 19, 20}));
        for (RSymbolSet* set : sets) {
            // The script sets no style, so the values from here on are what the dialog gives a new
            // set by itself.
            EXPECT_EQ(set->window, static_cast<RWindow*>(v.view->mapWin));
            EXPECT_TRUE(set->addToLegends);
            EXPECT_EQ(set->symbolType, stDot);
            EXPECT_DOUBLE_EQ(set->size, 2.5);
            EXPECT_EQ(set->fillColor, 12);
            EXPECT_EQ(set->borderColor, 0);
            EXPECT_EQ(set->borderWidth, lwVeryThin);
            EXPECT_EQ(set->lineColor, 0);
            EXPECT_EQ(set->lineWidth, lwThinMedium);
            EXPECT_TRUE(set->postData);
            EXPECT_TRUE(set->clipping);
            EXPECT_FALSE(set->dragging);
        }
        // The caller owns the returned sets and has to delete them.
        qDeleteAll(sets);
    }
    // Without a window nothing is built and nothing asked.
    DlgSymbolSetSelect lonely(nullptr, 0);
    EXPECT_EQ(lonely.view, nullptr);
}
