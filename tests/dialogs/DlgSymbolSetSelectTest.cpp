/*
 * Drives the symbol set selection dialog through scripted runs and checks what its lists show,
 * which sets it builds and what state it leaves behind. A test makes a Sets over a small
 * collection; its run opens the dialog for one window, lets the script work the widgets and closes
 * the form with the named button. The choice flows downwards: cruises fill the station list,
 * stations fill the sample list, and add builds a set from what is chosen. Station ids count from
 * 0 in the order of the input, while the dialog's texts show them one higher.
 */
#include "dialogs/selection/DlgSymbolSetSelect.h"

#include "Shots.h"
#include "SymbolSetSelectFixture.h"
#include "collops/RStation.h"
#include "gobjects/RSymbolSet.h"
#include "ui/ListFont.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace symbolsets;

namespace {

constexpr double miss = -1e10;

// Three cruises inside the map: the filter's domain of 10 W to 30 E keeps A's two stations, the
// first of B and C's one; B's second lies east of it. C's station has no samples, B's first only
// one sample with both values.
std::vector<Station> threeCruises()
{
    // Each entry is cruise, station label, longitude, latitude, x values and y values. The ids
    // follow from the order: A's stations are 0 and 1, B's 2 and 3, C's 4. The tables below rely
    // on that, so a station added in the middle shifts their expected ids.
    return {{"A", "1", 0, 20, {1, 2, 3}, {10, 20, 30}},
            {"A", "2", 12.3456789, 25.4321, {4}, {40}},
            {"B", "1", 5, 30, {5, 6}, {50, miss}},
            {"B", "2", 35, 30, {7}, {70}},
            {"C", "1", 10, 40, {}, {}}};
}

struct Sets
{
    // The domain is set at once, so B's station at 35 E is filtered out from the start; a test
    // that needs another filter replaces it before calling run.
    explicit Sets(const std::vector<Station>& stations = threeCruises()) : v(stations) { v.filterDomain(-10, 30); }
    // The destructor's body runs before the members are destroyed, so the sets go while the view
    // they were built from still exists.
    ~Sets() { qDeleteAll(made); }
    QList<RSymbolSet*> run(int windowId, const std::function<void(QDialog&)>& script, const char* button = "buttonOK")
    {
        // The sets are remembered for deletion even when a caller ignores the result, so a caller
        // must not delete them itself.
        const QList<RSymbolSet*> sets = v.run(windowId, script, button);
        made << sets;
        return sets;
    }
    View v;
    QList<RSymbolSet*> made;
};

// The cruises a window lists at opening.
QStringList listedCruises(Sets& s, int windowId)
{
    QStringList cruises;
    s.run(
        windowId, [&cruises](QDialog& form) { cruises = texts(list(form, "LBCruises")); }, "buttonCancel");
    return cruises;
}

std::vector<Station> oneBigCruise(int stations)
{
    std::vector<Station> all;
    all.reserve(size_t(stations));
    // A grid of 300 stations to a row, 0.1 degrees apart: i = 9998 gives column 98 and, by the
    // integer division, row 33, so 4.8 E and 18.3 N. The columns run from 5 W to 24.9 E, inside
    // the domain, so the number of valid stations equals the number made.
    for (int i = 0; i < stations; ++i)
        all.push_back({"BIG", QString::number(i + 1), -5 + (i % 300) * 0.1, 15 + (i / 300) * 0.1, {1}, {2}});
    return all;
}

std::vector<double> coordinates(const RSymbolSet* set, bool x)
{
    return x ? set->x : set->y;
}

} // namespace

TEST(DlgSymbolSetSelect, TheFormAndItsCountersAtOpening)
{
    Sets s;
    s.run(mapWindow, [](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Symbol Set - Selection");
        EXPECT_EQ(texts(list(form, "LBCruises")), QStringList({"A", "B", "C"}));
        EXPECT_EQ(counter(form, "labelCruiseCount"), "0 out of 3");
        EXPECT_EQ(counter(form, "labelStationCount"), "");
        EXPECT_EQ(counter(form, "labelSampleCount"), "");
        EXPECT_EQ(list(form, "LBStations")->count(), 0);
        EXPECT_EQ(list(form, "LBSamples")->count(), 0);
        for (const char* name : {"LBCruises", "LBStations", "LBSamples"}) {
            EXPECT_EQ(list(form, name)->selectionMode(), QAbstractItemView::ExtendedSelection) << name;
            EXPECT_EQ(list(form, name)->font().family(), listFont().family()) << name;
        }
        EXPECT_EQ(list(form, "LBSelected")->selectionMode(), QAbstractItemView::MultiSelection);
        EXPECT_EQ(list(form, "LBSelected")->contextMenuPolicy(), Qt::NoContextMenu);
        EXPECT_TRUE(form.findChild<QPushButton*>("buttonOK")->isDefault());
        // An auto-default button becomes the dialog's default when it gets the focus. With that
        // switched off, Enter keeps meaning OK even after a click on << or >>.
        for (const char* name : {"PBAdd", "PBRemove", "buttonCancel"})
            EXPECT_FALSE(form.findChild<QPushButton*>(name)->autoDefault()) << name;
        EXPECT_EQ(form.findChild<QPushButton*>("PBAdd")->text(), "<<");
        EXPECT_EQ(form.findChild<QPushButton*>("PBRemove")->text(), ">>");
        // A cruise and its single station with a set built of them, as the user sees them.
        select(list(form, "LBCruises"), {"B"});
        add(form);
        EXPECT_TRUE(saveShot(form, "DlgSymbolSetSelect.png"));
    });
}

TEST(DlgSymbolSetSelect, ACruiseIsListedWhereOneOfItsStationsPassesAndHasAPoint)
{
    // Inverting the domain filter on the map lets only B's station at 35 E pass, so B alone is
    // listed. On the map and in the surface window a station's point is its position, which is why
    // C is listed there without samples; the scatter window needs a sample with both values, which
    // C lacks.
    const struct
    {
        const char* what;
        int window;
        bool invert;
        bool dropC;
        QStringList cruises;
    } cases[] = {
        {"map", mapWindow, false, false, {"A", "B", "C"}},
        {"map, inverted filter", mapWindow, true, false, {"B"}},
        // C's station has no samples, B's first one point.
        {"scatter window", scatterWindow, false, false, {"A", "B"}},
        {"scatter window, inverted filter", scatterWindow, true, false, {"B"}},
        {"surface window", surfaceWindow, false, false, {"A", "B", "C"}},
        // A station the map's valid stations do not hold has no position there.
        {"surface window without C's station", surfaceWindow, false, true, {"A", "B"}},
        {"the canvas", -1, false, false, {}},
        {"a window the view does not have", 7, false, false, {}},
    };
    for (const auto& c : cases) {
        Sets s;
        s.v.filterDomain(-10, 30, c.invert);
        // Id 4 is C's only station. Taking it out of the map's valid stations shows that the
        // surface window depends on them and not on the filter alone.
        if (c.dropC)
            s.v.view->mapWin->validStations.stationIds.removeAll(4);
        EXPECT_EQ(listedCruises(s, c.window), c.cruises) << c.what;
    }
    // A surface window without an isosurface variable on an axis gives no station a point.
    Sets s;
    s.v.view->dataWins.at(1)->setAxisVariable(RProjector::Y, RVarIdentifier(), false);
    EXPECT_EQ(listedCruises(s, surfaceWindow), QStringList()) << "surface window without Y variable";
}

TEST(DlgSymbolSetSelect, CriteriaOfTheInventoryListTheStationsThatPass)
{
    // The id range and the time of day (every station's is 06:00) are decided by the inventory's
    // values, as they are and inverted.
    const auto ids = [](int first, int last) {
        // The last two arguments are the id range, both ends included and counted from 0, while
        // the others exclude none of the stations: ids(1, 2) passes A's second and B's first
        // station.
        return [=](RStationFilter& f) { f.setNames({"*"}, "*", "0", "99999999", first, last); };
    };
    // Joins two criteria. Ids 0 to 3 pass both and id 4 fails the range, so the inverted filter
    // must give exactly id 4: inversion applies to the joined result, not to each criterion by
    // itself, which would leave no station.
    const auto morning = [](RStationFilter& f) {
        f.setNames({"*"}, "*", "0", "99999999", 0, 3);
        f.setDayTime(5, 0, 7, 0);
    };
    // A span over midnight, from 22:00 to 02:00: 06:00 lies outside it, so no station passes and
    // the inverted filter passes all five.
    const auto night = [](RStationFilter& f) { f.setDayTime(22, 0, 2, 0); };
    const struct
    {
        const char* what;
        std::function<void(RStationFilter&)> setup;
        bool invert;
        int window;
        QStringList cruises;
        QList<int> stations;
    } cases[] = {
        {"ids 1 to 2", ids(1, 2), false, mapWindow, {"A", "B"}, {1, 2}},
        {"ids 1 to 2, inverted", ids(1, 2), true, mapWindow, {"A", "B", "C"}, {0, 3, 4}},
        {"ids 1 to 2, scatter", ids(1, 2), false, scatterWindow, {"A", "B"}, {1, 2}},
        {"ids 1 to 2, inverted, scatter", ids(1, 2), true, scatterWindow, {"A", "B"}, {0, 3}},
        {"ids 3 to 4", ids(3, 4), false, mapWindow, {"B", "C"}, {3, 4}},
        {"ids 3 to 4, inverted, scatter", ids(3, 4), true, scatterWindow, {"A", "B"}, {0, 1, 2}},
        {"ids 0 to 3 in the morning", morning, false, mapWindow, {"A", "B"}, {0, 1, 2, 3}},
        {"ids 0 to 3 in the morning, inverted", morning, true, mapWindow, {"C"}, {4}},
        {"ids 0 to 3 in the morning, inverted, scatter", morning, true, scatterWindow, {}, {}},
        {"night", night, false, mapWindow, {}, {}},
        {"night, inverted", night, true, mapWindow, {"A", "B", "C"}, {0, 1, 2, 3, 4}},
        {"night, inverted, scatter", night, true, scatterWindow, {"A", "B"}, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        Sets s;
        RStationFilter& f = *s.v.view->stationFilter;
        // Relaxing drops the domain set by the constructor, so station 3 at 35 E counts again and
        // the inverted ids 1 to 2 give 0, 3 and 4. It must come before the setup, whose criteria
        // it would otherwise clear.
        f.relax();
        c.setup(f);
        f.isInverting = c.invert;
        f.enableChecks();
        // The filter was changed directly, so the map has to select its stations anew before the
        // dialog opens; its valid stations would otherwise still be those of the old domain.
        s.v.view->mapWin->selectStations();
        QStringList cruises;
        QList<int> stations;
        s.run(
            c.window,
            [&](QDialog& form) {
                cruises = texts(list(form, "LBCruises"));
                // One cruise at a time, because two chosen cruises show a single summary row
                // instead of station entries, and that row holds no id to extract.
                for (const QString& cruise : qAsConst(cruises)) {
                    select(list(form, "LBCruises"), {cruise});
                    for (const QString& entry : texts(list(form, "LBStations")))
                        stations << DlgSymbolSetSelect::extractStatID(entry);
                }
            },
            "buttonCancel");
        EXPECT_EQ(cruises, c.cruises) << c.what;
        EXPECT_EQ(stations, c.stations) << c.what;
    }
}

TEST(DlgSymbolSetSelect, StationsAndSamplesFollowTheChoice)
{
    Sets s;
    s.run(mapWindow, [](QDialog& form) {
        QListWidget* stations = list(form, "LBStations");
        QListWidget* samples = list(form, "LBSamples");
        select(list(form, "LBCruises"), {"A"});
        EXPECT_EQ(texts(stations), QStringList({"1 (B) ID=1", "2 (B) ID=2"}));
        // Choosing one cruise also chooses its stations, here both, and with two stations chosen
        // the sample list gives only a summary.
        EXPECT_EQ(stations->selectedItems().size(), 2);
        EXPECT_EQ(counter(form, "labelCruiseCount"), "1 out of 3");
        EXPECT_EQ(counter(form, "labelStationCount"), "2 out of 2");
        EXPECT_EQ(texts(samples), QStringList({"All valid samples"}));
        // Without flags the summary row can be neither selected nor enabled, so it does not count
        // as a sample, and the counter stays blank instead of reading "0 out of 1".
        EXPECT_EQ(samples->item(0)->flags(), Qt::NoItemFlags);
        EXPECT_EQ(counter(form, "labelSampleCount"), "");
        // One station chosen: its position.
        select(stations, {"2 (B) ID=2"});
        // The text keeps six significant digits, so 12.3456789 shows as 12.3457 while 25.4321 is
        // unchanged. A set built from this row still gets the exact value.
        EXPECT_EQ(texts(samples), QStringList({"12.3457 : 25.4321"}));
        EXPECT_EQ(counter(form, "labelStationCount"), "1 out of 2");
        EXPECT_EQ(counter(form, "labelSampleCount"), "1 out of 1");
        samples->clearSelection();
        EXPECT_EQ(counter(form, "labelSampleCount"), "0 out of 1");
        // A cruise of one valid station shows its samples at once.
        select(list(form, "LBCruises"), {"B"});
        EXPECT_EQ(texts(stations), QStringList({"1 (B) ID=3"}));
        EXPECT_EQ(texts(samples), QStringList({"5 : 30"}));
        EXPECT_EQ(counter(form, "labelStationCount"), "1 out of 1");
        EXPECT_EQ(counter(form, "labelSampleCount"), "1 out of 1");
        // Two cruises: summaries only.
        select(list(form, "LBCruises"), {"A", "B"});
        EXPECT_EQ(texts(stations), QStringList({"All valid stations"}));
        EXPECT_EQ(stations->item(0)->flags(), Qt::NoItemFlags);
        EXPECT_EQ(texts(samples), QStringList({"All valid samples"}));
        EXPECT_EQ(counter(form, "labelStationCount"), "");
        list(form, "LBCruises")->clearSelection();
        EXPECT_EQ(stations->count(), 0);
        EXPECT_EQ(samples->count(), 0);
        EXPECT_EQ(counter(form, "labelCruiseCount"), "0 out of 3");
    });
    // In the scatter window a station's samples with both values are its points.
    s.run(scatterWindow, [](QDialog& form) {
        select(list(form, "LBCruises"), {"A"});
        select(list(form, "LBStations"), {"1 (B) ID=1"});
        EXPECT_EQ(texts(list(form, "LBSamples")), QStringList({"1 : 10", "2 : 20", "3 : 30"}));
        EXPECT_EQ(counter(form, "labelSampleCount"), "3 out of 3");
        select(list(form, "LBCruises"), {"B"});
        EXPECT_EQ(texts(list(form, "LBSamples")), QStringList({"5 : 50"}));
    });
}

TEST(DlgSymbolSetSelect, TheListLimitIs9999)
{
    // The two sides of the limit: 9998 stations are listed one by one, 9999 give the summary row.
    // The set gets all n points either way.
    for (int n : {9998, 9999}) {
        Sets s(oneBigCruise(n));
        s.v.filterDomain(-10, 30);
        s.run(mapWindow, [n](QDialog& form) {
            select(list(form, "LBCruises"), {"BIG"});
            QListWidget* stations = list(form, "LBStations");
            if (n == 9998) {
                EXPECT_EQ(stations->count(), 9998);
                EXPECT_EQ(stations->item(9997)->text(), "9998 (B) ID=9998");
                EXPECT_EQ(counter(form, "labelStationCount"), "9998 out of 9998");
            } else {
                EXPECT_EQ(texts(stations), QStringList({"All valid stations"}));
                EXPECT_EQ(counter(form, "labelStationCount"), "");
            }
            EXPECT_EQ(texts(list(form, "LBSamples")), QStringList({"All valid samples"})) << n;
            // The map asks nothing, whatever the number of points.
            add(form);
        });
        ASSERT_EQ(s.made.size(), 1) << n;
        EXPECT_EQ(s.made[0]->x.size(), size_t(n));
        EXPECT_EQ(s.made[0]->legendText, "BIG (Multiple Stations)");
        EXPECT_TRUE(s.v.window.asked.filter("QMessageBox").isEmpty()) << n;
    }
    // A station of 9999 points or more lists only the summary.
    std::vector<Station> one = {{"D", "1", 0, 20, std::vector<double>(9999, 1.5), std::vector<double>(9999, 2.5)}};
    Sets s(one);
    s.run(scatterWindow, [](QDialog& form) {
        select(list(form, "LBCruises"), {"D"});
        EXPECT_EQ(texts(list(form, "LBStations")), QStringList({"1 (B) ID=1"}));
        EXPECT_EQ(texts(list(form, "LBSamples")), QStringList({"All valid samples"}));
    });
}

TEST(DlgSymbolSetSelect, SetsAreBuiltFromTheChoice)
{
    Sets s;
    const QList<RSymbolSet*> sets = s.run(mapWindow, [](QDialog& form) {
        QListWidget* cruises = list(form, "LBCruises");
        select(cruises, {"B"});
        add(form);
        select(cruises, {"A", "B"});
        add(form);
        // The exact position, not the rounded text.
        select(cruises, {"A"});
        select(list(form, "LBStations"), {"2 (B) ID=2"});
        add(form);
        // Nothing chosen, nothing built.
        list(form, "LBSamples")->clearSelection();
        select(list(form, "LBStations"), {});
        add(form);
        cruises->clearSelection();
        add(form);
        EXPECT_EQ(texts(list(form, "LBSelected")), QStringList({"B 1 (B)", "Multiple Cruises", "A 2 (B)"}));
        EXPECT_EQ(list(form, "LBSelected")->item(0)->toolTip(), "Double-click item to rename.");
        EXPECT_TRUE(list(form, "LBSelected")->item(0)->flags() & Qt::ItemIsEditable);
    });
    ASSERT_EQ(sets.size(), 3);
    EXPECT_EQ(coordinates(sets[0], true), std::vector<double>({5}));
    EXPECT_EQ(coordinates(sets[0], false), std::vector<double>({30}));
    EXPECT_EQ(coordinates(sets[1], true), std::vector<double>({0, 12.3456789, 5}));
    EXPECT_EQ(coordinates(sets[1], false), std::vector<double>({20, 25.4321, 30}));
    EXPECT_EQ(coordinates(sets[2], true), std::vector<double>({12.3456789}));
    EXPECT_EQ(sets[2]->legendText, "A 2 (B)");

    // In the scatter window all valid samples of two stations, the missing value left out.
    const QList<RSymbolSet*> scatter = s.run(scatterWindow, [](QDialog& form) {
        select(list(form, "LBCruises"), {"A", "B"});
        add(form);
        select(list(form, "LBCruises"), {"A"});
        add(form);
    });
    ASSERT_EQ(scatter.size(), 2);
    // Samples are joined station by station: 1, 2, 3 from A's first, 4 from its second, 5 from B's
    // first. The 6 lacks its y value, and 7 belongs to the station outside the domain.
    EXPECT_EQ(coordinates(scatter[0], true), std::vector<double>({1, 2, 3, 4, 5}));
    EXPECT_EQ(coordinates(scatter[0], false), std::vector<double>({10, 20, 30, 40, 50}));
    EXPECT_EQ(scatter[1]->legendText, "A (Multiple Stations)");
    EXPECT_EQ(scatter[1]->window, static_cast<RWindow*>(s.v.view->dataWins.at(0)));
    EXPECT_TRUE(s.v.window.asked.filter("QMessageBox").isEmpty());
}

TEST(DlgSymbolSetSelect, ManyPointsInADataWindowAskOnce)
{
    const std::vector<double> six(6000, 1.0);
    const std::vector<double> ten(10000, 2.0);
    const std::vector<Station> big
        = {{"E", "1", 0, 20, six, six}, {"E", "2", 1, 20, six, six}, {"F", "1", 2, 20, ten, ten}};
    const struct
    {
        const char* what;
        QStringList cruises;
        QMessageBox::StandardButton answer;
        // The number in the question is what was left of 9999 when the crossing station came: in E
        // the first 6000 leave 3999, which the next 6000 exceed; in F nothing is used yet, so it
        // is 9999. After Yes no further station asks, so E and F together give 6000 + 6000 + 10000
        // = 22000 points.
        int budget;
        size_t points;
    } cases[] = {
        {"crossed in the second station, no", {"E"}, QMessageBox::No, 3999, 0},
        {"crossed in the second station, yes", {"E"}, QMessageBox::Yes, 3999, 12000},
        {"crossed in the first station, yes", {"F"}, QMessageBox::Yes, 9999, 10000},
        {"crossed once in two cruises, yes", {"E", "F"}, QMessageBox::Yes, 3999, 22000},
    };
    for (const auto& c : cases) {
        Sets s(big);
        answerQuestion(s.v.window, c.answer);
        s.run(scatterWindow, [&c](QDialog& form) {
            select(list(form, "LBCruises"), c.cruises);
            add(form);
            // No leaves the choice as it was.
            EXPECT_EQ(texts(list(form, "LBCruises")).size(), 2) << c.what;
        });
        const QStringList asked = s.v.window.asked.filter("QMessageBox");
        EXPECT_EQ(asked, QStringList({"QMessageBox: Symbol Set Selection"})) << c.what;
        EXPECT_EQ(s.v.window.boxes,
                  QStringList({QStringLiteral("Symbol Set Selection: Symbol set contains more than %1 samples! Proceed?"
                                              " (4)")
                                   .arg(c.budget)}))
            << c.what;
        // No builds nothing at all, not even a set of the part gathered before the question.
        ASSERT_EQ(s.made.size(), c.points > 0 ? 1 : 0) << c.what;
        if (c.points > 0)
            EXPECT_EQ(s.made[0]->x.size(), c.points) << c.what;
    }
}

TEST(DlgSymbolSetSelect, RenamesRemovalsAndCancel)
{
    Sets s;
    const QList<RSymbolSet*> sets = s.run(mapWindow, [](QDialog& form) {
        select(list(form, "LBCruises"), {"B"});
        add(form);
        add(form);
        add(form);
        add(form);
        QListWidget* selected = list(form, "LBSelected");
        // The rename comes before the removal of rows 1 and 3, so the new name has to stay with
        // its own set while that moves from row 2 to row 1; the legend text of the result is taken
        // from it.
        selected->item(2)->setText("Renamed");
        selected->item(1)->setSelected(true);
        selected->item(3)->setSelected(true);
        ScriptedWindow::clickButton(form, "PBRemove");
        EXPECT_EQ(texts(selected), QStringList({"B 1 (B)", "Renamed"}));
        // Nothing selected, nothing removed.
        ScriptedWindow::clickButton(form, "PBRemove");
        EXPECT_EQ(selected->count(), 2);
    });
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0]->legendText, "B 1 (B)");
    EXPECT_EQ(sets[1]->legendText, "Renamed");
    for (RSymbolSet* set : sets)
        EXPECT_TRUE(set->addToLegends);

    // Cancel deletes what was built (the sanitised build sees every set go).
    EXPECT_TRUE(s.run(
                     mapWindow,
                     [](QDialog& form) {
                         select(list(form, "LBCruises"), {"A", "B"});
                         add(form);
                         add(form);
                     },
                     "buttonCancel")
                    .isEmpty());
}

TEST(DlgSymbolSetSelect, TheCurrentStationIsBackInTheWorkStationAfterwards)
{
    for (const char* button : {"buttonOK", "buttonCancel"}) {
        Sets s;
        // Makes A's second station current: id 1, at 12.3456789 E, with one sample. The ASSERT
        // below makes sure of this start, without which the checks at the end would prove nothing.
        s.v.view->currentChanged(1, 0, true);
        RStation* work = s.v.coll.station();
        ASSERT_EQ(work->stationID(), 1);
        s.run(
            scatterWindow,
            [work](QDialog& form) {
                select(list(form, "LBCruises"), {"A", "B"});
                add(form);
                // The checks read other stations meanwhile.
                EXPECT_NE(work->stationID(), 1);
            },
            button);
        // The id alone could be reset without the data, so cruise, position and sample count are
        // compared too; A's first station, for instance, would give longitude 0 and three samples.
        EXPECT_EQ(work->stationID(), 1) << button;
        EXPECT_EQ(work->metaStringValue(static_cast<int>(QELVariable::CRUISEID)), "A") << button;
        EXPECT_DOUBLE_EQ(work->metaValue(static_cast<int>(QELVariable::LONGITUDEID)), 12.3456789) << button;
        EXPECT_EQ(work->sampleCount(), 1) << button;
        EXPECT_EQ(s.v.view->currentStation, 1) << button;
    }
}

TEST(DlgSymbolSetSelect, StationEntriesGiveTheirIdsBack)
{
    const struct
    {
        // The result is the number after "ID=" less one, with spaces round it allowed. The equals
        // sign in "a=b" does not mislead the search, and a missing mark or number gives -1, which
        // is no station's id.
        const char* entry;
        int id;
    } cases[] = {{"1 (B) ID=1", 0}, {"a=b (C) ID= 42 ", 41}, {"no id", -1}, {"x ID=", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(DlgSymbolSetSelect::extractStatID(c.entry), c.id) << c.entry;
}
